#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "textio/safe_files.hpp"

namespace tavex {

namespace {
std::uint64_t kernel_random() {
  std::uint64_t r = 0;
  if (::getrandom(&r, sizeof r, 0) == static_cast<ssize_t>(sizeof r)) return r;
  std::random_device rd;  // the kernel call is missing: the library's source
  return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}
}  // namespace

int create_temporary(const std::filesystem::path& dir, const std::string& stem, std::filesystem::path& path,
                     const std::function<std::uint64_t()>& random) {
  static const char hex[] = "0123456789abcdef";
  // A name is taken only by someone who got there first: a few tries suffice.
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::uint64_t r = random ? random() : kernel_random();
    std::string name = "." + stem + ".tavex-";
    for (int k = 0; k < 16; ++k, r >>= 4) name += hex[r & 15];
    path = dir / name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace tavex
