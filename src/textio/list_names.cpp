/*
 * Reads a directory once so that later lookups can rule a name out without a system call; a
 * directory that cannot be opened or exceeds the limit returns a list not marked complete.
 */
#include <dirent.h>

#include <algorithm>

#include "textio/output_dir.hpp"

namespace tavex {

bool NameList::surely_free(std::string_view name) const {
  // False means only that the name may be taken; the search relies on the sort in list_names().
  return complete_ && !std::binary_search(names_.begin(), names_.end(), name);
}

NameList list_names(const std::filesystem::path& dir, size_t limit) {
  NameList list;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return list;
  std::vector<std::string> names;
  bool complete = true;
  while (const dirent* e = ::readdir(d)) {
    if (names.size() == limit) {
      complete = false;  // a crowded directory: asking each name is cheaper than reading it all
      break;
    }
    names.emplace_back(e->d_name);
  }
  ::closedir(d);
  if (!complete) return list;
  std::sort(names.begin(), names.end());
  list.complete_ = true;
  list.names_ = std::move(names);
  return list;
}

}  // namespace tavex
