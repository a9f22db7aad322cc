#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/safe_files.hpp"
#include "io/file_releaser.hpp"
#include "io/errors.hpp"
#include "io/result_file.hpp"
#include "io/output_dir.hpp"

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

namespace tavex {

namespace {

// The contents of fd, from its start, into a new temporary beside target; -1 with errno set on a failure.
int copy_to_temporary(int fd, const std::filesystem::path& target, std::filesystem::path& temporary) {
  const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
  const int out = create_temporary(dir, target.filename().string(), temporary);
  if (out < 0) return -1;
  constexpr size_t kPiece = size_t{1} << 20;
  const auto buf = std::make_unique_for_overwrite<char[]>(kPiece);
  bool ok = true;
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, buf.get(), kPiece, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    if (!write_all(out, buf.get(), static_cast<size_t>(got))) {
      ok = false;
      break;
    }
    at += got;
  }
  int saved = errno;
  if (::close(out) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok) return 0;
  ::unlink(temporary.c_str());
  errno = saved;
  return -1;
}

}  // namespace

int link_unnamed(int fd, const std::filesystem::path& target, const std::filesystem::path& fd_dir,
                 bool by_descriptor) {
  // linkat never follows or replaces what sits at the target name. The descriptor itself names the file where
  // the kernel lets this process (no path to look up); elsewhere it refuses with ENOENT or EPERM at once.
  int linked = -1;
  if (by_descriptor) linked = ::linkat(fd, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH);
  if (linked != 0 && (!by_descriptor || errno == ENOENT || errno == EPERM)) {
    const std::filesystem::path self = fd_dir / std::to_string(fd);
    linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW);
  }
  if (linked == 0) return 0;
  // The name was taken meanwhile, or the file cannot be named through fd_dir: the contents go the way of every
  // other result, through a named temporary put in place of whatever is at the name.
  std::filesystem::path temporary;
  if (copy_to_temporary(fd, target, temporary) != 0) return -1;
  struct stat st {};
  const bool regular = ::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (replace_file(temporary, target, regular) == 0) return 0;
  const int saved = errno;
  ::unlink(temporary.c_str());
  errno = saved;
  return -1;
}

}  // namespace tavex

namespace tavex {

int replace_file(const std::filesystem::path& temporary, const std::filesystem::path& target, bool existing_regular,
                 FileReleaser* releaser) {
  if (existing_regular) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
      struct stat st {};
      const bool gone = ::lstat(temporary.c_str(), &st) != 0 && errno == ENOENT;
      if (gone) return 0;
      if (S_ISREG(st.st_mode)) {
        // The old contents; a reader that holds them open keeps reading them. Held open past the unlink, they
        // are freed when the releaser closes them.
        const int old = releaser ? ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
        ::unlink(temporary.c_str());
        if (old >= 0) releaser->release(old);
        return 0;
      }
      // Something else took the name meanwhile: it goes back where it was, untouched.
      if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) return -1;
    } else if (errno != EINVAL && errno != ENOSYS && errno != ENOENT && errno != ENOTSUP) {
      return -1;
    }
  }
  return ::rename(temporary.c_str(), target.c_str());
}

}  // namespace tavex

namespace tavex {

void copy_result(const OutputDir& dir, const std::string& from, const std::string& to) {
  const std::string prefix = to + ": cannot copy " + from + " to it: ";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(dir.path(from).c_str(), "rb"), &std::fclose);
  if (!in) throw FileError(prefix + std::strerror(errno));
  try {
    ResultFile out = dir.open(to);
    for (;;) {
      char* p = out.room(size_t{1} << 16);
      const size_t n = std::fread(p, 1, size_t{1} << 16, in.get());
      out.advance(p + n);
      if (n == 0) break;
    }
    if (std::ferror(in.get())) throw FileError(from + ": read failed: " + std::strerror(errno));
    out.close();
  } catch (const FileError& e) {
    throw FileError(prefix + e.reason());  // the system's reason, the copy named
  }
}

}  // namespace tavex
