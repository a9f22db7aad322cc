/*
 * Opens a file without a name in dir, or returns -1 where O_TMPFILE is not defined.
 */
#include <fcntl.h>

#include "textio/safe_files.hpp"

namespace tavex {

int open_unnamed(const std::filesystem::path& dir) {
#ifdef O_TMPFILE
  return ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
#else
  (void)dir;
  return -1;
#endif
}

}  // namespace tavex
