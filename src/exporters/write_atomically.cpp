#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "exporters/exporters.hpp"
#include "textio/errors.hpp"

namespace tavex {

void write_atomically(const std::filesystem::path& dir, const std::string& name, const std::string& bytes) {
  const std::filesystem::path target = dir / name;
  std::string temp = (dir / ("." + name + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd == -1) throw FileError("cannot create " + target.string() + ": " + std::strerror(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      throw FileError("cannot write " + target.string() + ": " + std::strerror(err));
    }
    done += static_cast<size_t>(n);
  }
  // mkstemp gives 0600; a result file gets the permissions of any other file the run creates.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && ::fsync(fd) == 0;
  const int err = errno;
  if (::close(fd) != 0 || !ok || std::rename(temp.c_str(), target.c_str()) != 0) {
    const int e = ok ? errno : err;
    ::unlink(temp.c_str());
    throw FileError("cannot write " + target.string() + ": " + std::strerror(e));
  }
}

}  // namespace tavex
