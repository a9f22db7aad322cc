/*
 * Compares device and inode after following links, so hard links match; a failed stat gives false.
 */
#include <sys/stat.h>

#include "textio/safe_files.hpp"

namespace tavex {

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace tavex
