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

// Names from one kernel seed per thread, mixed with a counter (splitmix64): as hard to guess as the seed, and
// one system call for every name of a run instead of one each.
std::uint64_t name_random() {
  thread_local std::uint64_t state = kernel_random();
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
}  // namespace

int create_temporary(const std::filesystem::path& dir, const std::string& stem, std::filesystem::path& path,
                     const std::function<std::uint64_t()>& random) {
  static const char hex[] = "0123456789abcdef";
  // A name is taken only by someone who got there first: a few tries suffice.
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::uint64_t r = random ? random() : name_random();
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
