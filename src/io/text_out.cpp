#include "io/text_out.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "io/errors.hpp"

namespace tavex {

TextOut::TextOut(TextOut&& other) noexcept { *this = std::move(other); }

TextOut& TextOut::operator=(TextOut&& other) noexcept {
  if (this == &other) return *this;
  // The buffer stays where it is on the heap: the write pointers move with it.
  buf_ = std::move(other.buf_);
  cap_ = std::exchange(other.cap_, 0);
  cur_ = std::exchange(other.cur_, nullptr);
  end_ = std::exchange(other.end_, nullptr);
  last_ = std::exchange(other.last_, '\n');
  name_ = std::move(other.name_);
  notes_ = std::exchange(other.notes_, nullptr);
  notes_name_ = std::move(other.notes_name_);
  return *this;
}

void TextOut::init_buffer(size_t size) {
  buf_ = std::make_unique_for_overwrite<char[]>(size);
  cap_ = size;
  cur_ = buf_.get();
  end_ = buf_.get() + cap_;
}

void TextOut::drop_buffer() {
  buf_.reset();
  cap_ = 0;
  cur_ = end_ = nullptr;
}

void TextOut::make_room(size_t n) {
  flush();
  if (static_cast<size_t>(end_ - cur_) < n) init_buffer(n);
}

void TextOut::put_slow(std::string_view s) {
  if (s.size() >= kDirectPiece && buf_) {
    flush();
    drain(s.data(), s.size());
    last_ = s.back();
    return;
  }
  while (!s.empty()) {
    if (cur_ == end_) make_room(1);
    const size_t n = std::min(s.size(), static_cast<size_t>(end_ - cur_));
    std::memcpy(cur_, s.data(), n);
    cur_ += n;
    s.remove_prefix(n);
  }
}

void TextOut::flush() {
  if (!buf_) return;
  const size_t n = static_cast<size_t>(cur_ - buf_.get());
  cur_ = buf_.get();
  if (n == 0) return;
  last_ = buf_[n - 1];
  drain(buf_.get(), n);
}

namespace {
constexpr size_t kTextBuffer = size_t{1} << 12;
constexpr size_t kConsoleBuffer = size_t{1} << 16;
}  // namespace

TextBuffer::TextBuffer() : TextOut("memory") { init_buffer(kTextBuffer); }

std::string TextBuffer::take() {
  flush();
  return std::exchange(text_, std::string());
}

Console::Console() : TextOut("standard output"), terminal_(::isatty(STDOUT_FILENO) == 1) {
  init_buffer(kConsoleBuffer);
}

Console::~Console() {
  try {
    flush();
  } catch (...) {
    // A destructor must not throw; the run's last flush reported the failure.
  }
}

void Console::drain(const char* p, size_t n) {
  if (std::fwrite(p, 1, n, stdout) != n || std::fflush(stdout) != 0)
    throw FileError(name() + ": write failed: " + std::strerror(errno));
}

}  // namespace tavex
