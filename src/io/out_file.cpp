#include "io/out_file.hpp"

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
constexpr size_t kFileBuffer = OutFile::kDirectPiece;
constexpr size_t kMemoryBuffer = size_t{1} << 12;

std::string reason() { return std::strerror(errno); }

}  // namespace

OutFile::OutFile() : memory_(true), name_("memory") { init_buffer(kMemoryBuffer); }

OutFile::~OutFile() {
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

void OutFile::discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));  // a file without a name goes with it
  unnamed_ = false;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  release();
}

void OutFile::release() {
  file_ = nullptr;
  sink_ = false;
  if (!memory_) {
    buf_.reset();
    cap_ = 0;
    cur_ = end_ = nullptr;
  }
}

OutFile::OutFile(OutFile&& other) noexcept { *this = std::move(other); }

OutFile& OutFile::operator=(OutFile&& other) noexcept {
  if (this == &other) return *this;
  try {
    close();
  } catch (...) {
  }
  temporary_ = std::exchange(other.temporary_, {});
  target_ = std::move(other.target_);
  unwinding_ = other.unwinding_;
  sink_ = std::exchange(other.sink_, false);
  file_ = std::exchange(other.file_, nullptr);
  fd_ = std::exchange(other.fd_, -1);
  replaces_regular_ = std::exchange(other.replaces_regular_, false);
  unnamed_ = std::exchange(other.unnamed_, false);
  terminal_ = std::exchange(other.terminal_, false);
  memory_ = std::exchange(other.memory_, false);
  name_ = std::move(other.name_);
  notes_ = std::exchange(other.notes_, nullptr);
  releaser_ = std::exchange(other.releaser_, nullptr);
  notes_name_ = std::move(other.notes_name_);
  mem_ = std::move(other.mem_);
  const size_t used = static_cast<size_t>(other.cur_ - other.buf_.get());
  buf_ = std::move(other.buf_);
  cap_ = std::exchange(other.cap_, 0);
  last_ = std::exchange(other.last_, '\n');
  cur_ = buf_.get() + used;
  end_ = buf_.get() + cap_;
  other.cur_ = other.end_ = nullptr;
  return *this;
}

void OutFile::init_buffer(size_t size) {
  buf_ = std::make_unique_for_overwrite<char[]>(size);
  cap_ = size;
  cur_ = buf_.get();
  end_ = buf_.get() + cap_;
}

OutFile OutFile::open(const std::filesystem::path& path, Mode mode, bool known_free) {
  OutFile out{Unbuffered{}};
  out.name_ = path.filename().string();
  out.unwinding_ = std::uncaught_exceptions();
  auto fail = [&out] { throw FileError(out.name_ + ": cannot open for writing: " + reason()); };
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
      fd = create_temporary(dir, out.name_, out.temporary_);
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
        out.sink_ = true;
        out.init_buffer(size_t{1} << 12);
        return out;
      }
      break;
    }
  }
  out.fd_ = fd;
  out.init_buffer(kFileBuffer);
  return out;
}

OutFile OutFile::standard_output() {
  OutFile out{Unbuffered{}};
  out.name_ = "standard output";
  out.file_ = stdout;
  out.terminal_ = ::isatty(STDOUT_FILENO) == 1;
  out.init_buffer(size_t{1} << 16);
  return out;
}

void OutFile::make_room(size_t n) {
  flush();
  if (static_cast<size_t>(end_ - cur_) < n) init_buffer(n);
}

void OutFile::put_slow(std::string_view s) {
  if ((fd_ >= 0 || file_) && s.size() >= kDirectPiece) {
    flush();
    write_out(s.data(), s.size());
    if (!s.empty()) last_ = s.back();
    return;
  }
  while (!s.empty()) {
    if (cur_ == end_) flush();
    const size_t n = std::min(s.size(), static_cast<size_t>(end_ - cur_));
    std::memcpy(cur_, s.data(), n);
    cur_ += n;
    s.remove_prefix(n);
  }
}

void OutFile::flush() {
  if (!buf_) return;
  const size_t n = static_cast<size_t>(cur_ - buf_.get());
  cur_ = buf_.get();
  if (n > 0) last_ = buf_[n - 1];
  if (memory_) {
    mem_.append(buf_.get(), n);
    return;
  }
  if (fd_ < 0 && !file_) return;
  write_out(buf_.get(), n);
}

void OutFile::write_out(const char* p, size_t n) {
  if (fd_ >= 0) {
    if (!write_all(fd_, p, n)) throw FileError(name_ + ": write failed: " + reason());
    return;
  }
  if (n > 0 && std::fwrite(p, 1, n, file_) != n) throw FileError(name_ + ": write failed: " + reason());
  // Standard output keeps its own stdio buffer: its failures show only here.
  if (std::fflush(file_) != 0) throw FileError(name_ + ": write failed: " + reason());
}

void OutFile::close() {
  if (!buf_) return;
  try {
    flush();
    if (unnamed_ && link_unnamed(fd_, target_) != 0) throw FileError(name_ + ": cannot replace it: " + reason());
    unnamed_ = false;
    if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0)
      throw FileError(name_ + ": close failed: " + reason());
    if (!temporary_.empty() && replace_file(temporary_, target_, replaces_regular_, releaser_) != 0)
      throw FileError(name_ + ": cannot replace it: " + reason());
  } catch (...) {
    discard();
    throw;
  }
  temporary_.clear();
  release();
}

std::string OutFile::take_memory() {
  flush();
  return std::exchange(mem_, std::string());
}

}  // namespace tavex
