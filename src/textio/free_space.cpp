/*
 * Computes the bytes an unprivileged user may still write under dir; a failed query or an
 * overflowing product gives the largest value, so it reads as ample room.
 */
#include <sys/statvfs.h>

#include <limits>

#include "textio/safe_files.hpp"

namespace tavex {

std::uint64_t free_space(const std::filesystem::path& dir) {
  struct statvfs s {};
  if (::statvfs(dir.c_str(), &s) != 0) return std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t blocks = s.f_bavail;
  const std::uint64_t size = s.f_frsize ? s.f_frsize : s.f_bsize;
  if (size != 0 && blocks > std::numeric_limits<std::uint64_t>::max() / size)
    return std::numeric_limits<std::uint64_t>::max();
  return blocks * size;
}

}  // namespace tavex
