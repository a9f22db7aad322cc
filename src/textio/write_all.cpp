/*
 * Loops over write(2), moving p and n past what each call took; a failure leaves earlier bytes
 * written.
 */
#include <unistd.h>

#include <cerrno>

#include "textio/safe_files.hpp"

namespace tavex {

bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace tavex
