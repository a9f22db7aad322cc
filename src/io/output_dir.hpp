#pragma once
// The directory a run reads its inputs from and writes its results to.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "io/result_file.hpp"
#include "io/overflow_notes.hpp"

namespace tavex {

// The names a directory held when it was listed: a result name not among them is free (unless made since, which
// opening a result still handles), so the run need not ask the file system for it again.
class NameList {
 public:
  NameList() = default;  // nothing listed: every name may be taken
  // Whether the listing is complete and `name` was not in it.
  bool surely_free(std::string_view name) const;

 private:
  friend NameList list_names(const std::filesystem::path& dir, size_t limit);
  friend struct StaleTemporaries remove_stale_temporaries(const std::filesystem::path& dir, NameList& listed);
  bool complete_ = false;
  std::vector<std::string> names_;  // sorted
};

// Lists dir. A directory that cannot be read, or holds more than `limit` entries, gives an empty NameList.
inline constexpr size_t kListedNames = 4096;
NameList list_names(const std::filesystem::path& dir, size_t limit = kListedNames);

// The hidden temporaries ".<result>.tavex-<16 hex digits>" that runs killed while writing a result (out.*, temp.*,
// ordinato.txt) left in a directory. Called while the run lock is held, when no live run can own them.
struct StaleTemporaries {
  size_t files = 0;
  std::uint64_t bytes = 0;
};
// Removes them (regular files only) and drops them from `listed`; every name is read when the listing is not
// complete.
StaleTemporaries remove_stale_temporaries(const std::filesystem::path& dir, NameList& listed);

class OutputDir {
 public:
  // notes: where overflowing fields of the result files are reported (nullptr: fields overflow into asterisks).
  // releaser: where the old contents of replaced results are let go of (nullptr: freed at once).
  // listed: the names dir held at the start of the run (a result not among them is opened without asking).
  explicit OutputDir(std::filesystem::path dir = ".", OverflowNotes* notes = nullptr,
                     FileReleaser* releaser = nullptr, NameList listed = {})
      : dir_(std::move(dir)), notes_(notes), releaser_(releaser), listed_(std::move(listed)) {}

  // dir / name.
  std::filesystem::path path(std::string_view name) const { return dir_ / name; }

  // Opens dir / name for writing, carrying the notes. Throws FileError naming the file when it cannot be opened.
  ResultFile open(std::string_view name, ResultFile::Mode mode = ResultFile::Mode::replace) const {
    ResultFile out = ResultFile::open(path(name), mode, listed_.surely_free(name));
    out.set_notes(notes_);
    out.set_releaser(releaser_);
    return out;
  }

  const std::filesystem::path& dir() const { return dir_; }
  OverflowNotes* notes() const { return notes_; }
  const NameList& listed() const { return listed_; }

 private:
  std::filesystem::path dir_;
  OverflowNotes* notes_;
  FileReleaser* releaser_;
  NameList listed_;
};

}  // namespace tavex
