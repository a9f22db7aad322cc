#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "textio/errors.hpp"
#include "textio/safe_files.hpp"

namespace tavex {

RunLock::RunLock(const std::filesystem::path& control_file, const std::string& display_name) {
  // Non-blocking open: a FIFO at the name must not hang the run here.
  const int fd = ::open(control_file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK)
      throw FileError(display_name + ": another run in this directory holds it; start again when that run has ended");
    return;  // a file system without locks: run unlocked, as before
  }
  fd_ = fd;
}

RunLock::~RunLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tavex
