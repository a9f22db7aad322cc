#include "textio/out_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>

#include "textio/errors.hpp"
#include "textio/safe_files.hpp"

namespace tavex {

namespace {
constexpr size_t kFileBuffer = size_t{1} << 20;
constexpr size_t kMemoryBuffer = size_t{1} << 12;
constexpr size_t kDirectPiece = size_t{1} << 16;

std::string reason() { return std::strerror(errno); }

std::FILE* open_stream(int fd, const char* mode) {
  std::FILE* f = fd >= 0 ? ::fdopen(fd, mode) : nullptr;
  if (!f && fd >= 0) {
    const int e = errno;
    ::close(fd);
    errno = e;
  }
  return f;
}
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
  if (file_ && owns_file_) std::fclose(std::exchange(file_, nullptr));
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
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
  owns_file_ = std::exchange(other.owns_file_, false);
  memory_ = std::exchange(other.memory_, false);
  name_ = std::move(other.name_);
  notes_ = std::exchange(other.notes_, nullptr);
  notes_name_ = std::move(other.notes_name_);
  mem_ = std::move(other.mem_);
  const size_t used = static_cast<size_t>(other.cur_ - other.buf_.get());
  buf_ = std::move(other.buf_);
  cap_ = std::exchange(other.cap_, 0);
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

OutFile OutFile::open(const std::filesystem::path& path, Mode mode) {
  OutFile out;
  out.memory_ = false;
  out.name_ = path.filename().string();
  out.unwinding_ = std::uncaught_exceptions();
  auto fail = [&out] { throw FileError(out.name_ + ": cannot open for writing: " + reason()); };
  struct stat st {};
  const bool taken = ::lstat(path.c_str(), &st) == 0;
  if (taken && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    fail();
  }
  std::FILE* f = nullptr;
  switch (mode) {
    case Mode::replace: {
      const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
      const int fd = create_temporary(dir, out.name_, out.temporary_);
      if (fd < 0) fail();
      // The old file's permission bits, as writing it in place would have kept them.
      if (taken && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
      f = open_stream(fd, "wb");
      if (!f) fail();  // the temporary goes with `out`
      out.target_ = path;
      break;
    }
    case Mode::keep: {
      // O_EXCL never follows a link: a planted one stays as it is, as does any file.
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) fail();
      if (fd < 0) {
        out.sink_ = true;
        out.init_buffer(size_t{1} << 12);
        return out;
      }
      f = open_stream(fd, "wb");
      if (!f) fail();
      break;
    }
  }
  std::setvbuf(f, nullptr, _IONBF, 0);  // our own buffer does the buffering
  out.file_ = f;
  out.owns_file_ = true;
  out.init_buffer(kFileBuffer);
  return out;
}

OutFile OutFile::standard_output() {
  OutFile out;
  out.memory_ = false;
  out.name_ = "standard output";
  out.file_ = stdout;
  out.owns_file_ = false;
  out.init_buffer(size_t{1} << 16);
  return out;
}

void OutFile::make_room(size_t n) {
  flush();
  if (static_cast<size_t>(end_ - cur_) < n) init_buffer(n);
}

void OutFile::put_slow(std::string_view s) {
  // A piece of text formatted elsewhere (a chunk of a large file) goes to the file as it is: copying it
  // through the buffer first would cost the writing thread a second pass over it.
  if (file_ && s.size() >= kDirectPiece) {
    flush();
    write_out(s.data(), s.size());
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
  if (n == 0 && !file_) return;
  if (memory_) {
    mem_.append(buf_.get(), n);
    return;
  }
  if (!file_) return;
  write_out(buf_.get(), n);
}

void OutFile::write_out(const char* p, size_t n) {
  if (n > 0 && std::fwrite(p, 1, n, file_) != n) throw FileError(name_ + ": write failed: " + reason());
  // Standard output keeps its own stdio buffer: its failures show only here.
  if (!owns_file_ && std::fflush(file_) != 0) throw FileError(name_ + ": write failed: " + reason());
}

int OutFile::descriptor(long long& length) {
  if (!file_ || !owns_file_ || temporary_.empty()) return -1;
  flush();
  const off_t at = ::ftello(file_);
  if (at < 0) return -1;
  length = at;
  return ::fileno(file_);
}

void OutFile::continue_at(long long length) {
  if (::fseeko(file_, static_cast<off_t>(length), SEEK_SET) != 0)
    throw FileError(name_ + ": write failed: " + reason());
}

void OutFile::close() {
  if (!buf_) return;
  try {
    flush();
    if (file_ && owns_file_) {
      std::FILE* f = std::exchange(file_, nullptr);
      if (std::fclose(f) != 0) throw FileError(name_ + ": close failed: " + reason());
    }
    if (!temporary_.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0)
      throw FileError(name_ + ": cannot replace it: " + reason());
  } catch (...) {
    discard();
    throw;
  }
  temporary_.clear();
  sink_ = false;
  file_ = nullptr;
  if (!memory_) {
    buf_.reset();
    cap_ = 0;
    cur_ = end_ = nullptr;
  }
}

std::string OutFile::take_memory() {
  flush();
  return std::exchange(mem_, std::string());
}

}  // namespace tavex
