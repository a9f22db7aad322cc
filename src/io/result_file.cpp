#include "io/result_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>

#include "io/errors.hpp"
#include "io/safe_files.hpp"

namespace tavex {

namespace {
// Large enough that a write call costs little against the copy it does; small enough that the few files a
// stage has open reuse the same pages (a fresh page costs more here than a write call). Pieces this size and
// more go past it.
constexpr size_t kFileBuffer = TextOut::kDirectPiece;
// A name kept as it is: what is written goes nowhere.
constexpr size_t kDiscardBuffer = size_t{1} << 12;

std::string reason() { return std::strerror(errno); }

}  // namespace

ResultFile::~ResultFile() {
  if (std::uncaught_exceptions() > unwinding_) {
    discard();  // a run that failed leaves the old file, not a part of the new one
    return;
  }
  try {
    close();
  } catch (...) {
    // A destructor must not throw; an explicit close() reports the failure.
  }
}

void ResultFile::discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));  // a file without a name goes with it
  unnamed_ = false;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  open_ = false;
  drop_buffer();
}

ResultFile::ResultFile(ResultFile&& other) noexcept : TextOut(std::move(other)) { take_state(other); }

ResultFile& ResultFile::operator=(ResultFile&& other) noexcept {
  if (this == &other) return *this;
  try {
    close();
  } catch (...) {
  }
  TextOut::operator=(std::move(other));
  take_state(other);
  return *this;
}

void ResultFile::take_state(ResultFile& other) {
  open_ = std::exchange(other.open_, false);
  fd_ = std::exchange(other.fd_, -1);
  temporary_ = std::exchange(other.temporary_, {});
  unnamed_ = std::exchange(other.unnamed_, false);
  target_ = std::move(other.target_);
  replaces_regular_ = std::exchange(other.replaces_regular_, false);
  unwinding_ = other.unwinding_;
  releaser_ = std::exchange(other.releaser_, nullptr);
}

ResultFile ResultFile::open(const std::filesystem::path& path, Mode mode, bool known_free) {
  ResultFile out(path.filename().string());
  out.unwinding_ = std::uncaught_exceptions();
  auto fail = [&out] { throw FileError(out.name() + ": cannot open for writing: " + reason()); };
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  int fd = -1;
  // A free name: a file without one, linked there at close (cheaper than a rename, and nothing left over).
  const bool unnamed_first = known_free && mode == Mode::replace;
  if (unnamed_first) fd = open_unnamed(dir);
  struct stat st {};
  const bool taken = fd < 0 && ::lstat(path.c_str(), &st) == 0;
  if (taken && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    fail();
  }
  switch (mode) {
    case Mode::replace: {
      out.replaces_regular_ = taken && S_ISREG(st.st_mode);
      out.target_ = path;
      if (fd < 0 && !taken && !unnamed_first) fd = open_unnamed(dir);
      if (fd >= 0) {
        out.unnamed_ = true;
        break;
      }
      fd = create_temporary(dir, out.name(), out.temporary_);
      if (fd < 0) fail();
      // The old file's permission bits, as writing it in place would have kept them.
      if (out.replaces_regular_) ::fchmod(fd, st.st_mode & 07777);
      break;
    }
    case Mode::keep: {
      // O_EXCL never follows a link: a planted one stays as it is, as does any file.
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) fail();
      if (fd < 0) {
        out.open_ = true;
        out.init_buffer(kDiscardBuffer);
        return out;
      }
      break;
    }
  }
  out.fd_ = fd;
  out.open_ = true;
  out.init_buffer(kFileBuffer);
  return out;
}

void ResultFile::drain(const char* p, size_t n) {
  if (fd_ >= 0 && !write_all(fd_, p, n)) throw FileError(name() + ": write failed: " + reason());
}

void ResultFile::close() {
  if (!open_) return;
  try {
    flush();
    if (unnamed_ && link_unnamed(fd_, target_) != 0) throw FileError(name() + ": cannot replace it: " + reason());
    unnamed_ = false;
    if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0) throw FileError(name() + ": close failed: " + reason());
    if (!temporary_.empty() && replace_file(temporary_, target_, replaces_regular_, releaser_) != 0)
      throw FileError(name() + ": cannot replace it: " + reason());
  } catch (...) {
    discard();
    throw;
  }
  temporary_.clear();
  open_ = false;
  drop_buffer();
}

}  // namespace tavex
