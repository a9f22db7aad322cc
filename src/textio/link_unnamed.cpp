#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "textio/safe_files.hpp"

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
