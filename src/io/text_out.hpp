#pragma once
// Where formatted text goes. Every formatter (free and fixed format, cached texts, the ordered writer) writes
// through TextOut's buffer: put, or room and advance to format in place. Each kind of output empties the buffer
// its own way: TextBuffer into a string in memory, ResultFile (io/result_file.hpp) into a file of the run,
// Console to standard output.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "io/overflow_notes.hpp"

namespace tavex {

class TextOut {
 public:
  virtual ~TextOut() = default;
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  // Pieces this long go past the buffer: a chunk formatted elsewhere, which copying through the buffer would cost
  // the writing thread a second pass over.
  static constexpr size_t kDirectPiece = size_t{1} << 16;

  void put(std::string_view s) {
    if (s.size() > static_cast<size_t>(end_ - cur_) || s.size() >= kDirectPiece) {
      put_slow(s);
      return;
    }
    std::memcpy(cur_, s.data(), s.size());
    cur_ += s.size();
  }
  void put(char c) {
    if (cur_ == end_) make_room(1);
    *cur_++ = c;
  }
  void newline() { put('\n'); }

  // Direct access for formatting in place: room(n) guarantees n writable bytes at the returned pointer;
  // advance(p) marks everything before p as written.
  char* room(size_t n) {
    if (static_cast<size_t>(end_ - cur_) < n) make_room(n);
    return cur_;
  }
  void advance(char* p) { cur_ = p; }

  // The last byte written ('\n' before the first): fixed-format fields look at it to stay apart.
  char last_char() const { return buf_ && cur_ > buf_.get() ? cur_[-1] : last_; }

  // Hands what the buffer holds on (to the string, the file, standard output). Throws FileError on a write failure.
  void flush();

  // With notes (a result file, or a text that stands for part of one), a fixed-format value too wide for its field
  // is written in full and reported under `as` (the output's own name when empty); without, the field is filled
  // with asterisks.
  void set_notes(OverflowNotes* notes, std::string as = {}) {
    notes_ = notes;
    notes_name_ = std::move(as);
  }
  OverflowNotes* notes() const { return notes_; }
  const std::string& notes_name() const { return notes_name_.empty() ? name_ : notes_name_; }
  const std::string& name() const { return name_; }

  // Standard output on a terminal: a person is waiting on the progress lines (flush them as they come).
  virtual bool is_terminal() const { return false; }

 protected:
  explicit TextOut(std::string name) : name_(std::move(name)) {}
  TextOut(TextOut&& other) noexcept;
  TextOut& operator=(TextOut&& other) noexcept;

  // Takes n bytes: the buffer's contents, or a piece of kDirectPiece bytes and more. Throws FileError on a failure.
  virtual void drain(const char* p, size_t n) = 0;

  void init_buffer(size_t size);  // not zero-filled: opening a file stays cheap
  void drop_buffer();             // nothing can be written any more (a closed file)
  bool has_buffer() const { return buf_ != nullptr; }

 private:
  void put_slow(std::string_view s);
  void make_room(size_t n);

  std::unique_ptr<char[]> buf_;
  size_t cap_ = 0;
  char* cur_ = nullptr;
  char* end_ = nullptr;
  char last_ = '\n';
  std::string name_;
  OverflowNotes* notes_ = nullptr;
  std::string notes_name_;
};

// Text in memory: a console in a test, a piece of a file formatted on another thread.
class TextBuffer final : public TextOut {
 public:
  TextBuffer();
  TextBuffer(TextBuffer&& other) noexcept = default;
  TextBuffer& operator=(TextBuffer&& other) noexcept = default;

  // Everything written so far; the buffer is then empty.
  std::string take();
  // Before anything is written: write into `storage` (cleared, its capacity kept).
  void reuse(std::string storage) {
    storage.clear();
    text_ = std::move(storage);
  }

 private:
  void drain(const char* p, size_t n) override { text_.append(p, n); }
  std::string text_;
};

// The run's standard output. Its stdio stream is flushed with every write: the program's other output to it
// (help text, progress of a stop) stays in order, and a failure shows here.
class Console final : public TextOut {
 public:
  Console();
  ~Console() override;
  bool is_terminal() const override { return terminal_; }

 private:
  void drain(const char* p, size_t n) override;
  bool terminal_ = false;
};

}  // namespace tavex
