#pragma once
// Buffered output: a file (replaced or kept), standard output, or memory.
// A replaced file is written to a new temporary file beside it and put in place
// when closed: a reader never sees half a file, and whatever sat at the name (a
// symbolic link, a FIFO) is replaced, never followed or opened. Where the name is
// free the temporary has no name at all until then (nothing is left behind by a
// run that is killed); otherwise it is a hidden file renamed over the name.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "io/overflow_notes.hpp"

namespace tavex {

class FileReleaser;

class OutFile {
 public:
  enum class Mode {
    replace,  // a new file renamed over the name at close (an existing regular file's permission bits kept)
    keep      // create an empty file when the name is free (exclusively); anything already there stays as
              // it is, and what is written then goes nowhere
  };

  OutFile();  // a memory sink; memory() returns what was written
  ~OutFile();
  OutFile(OutFile&& other) noexcept;
  OutFile& operator=(OutFile&& other) noexcept;
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  // Pieces this long go to the file past the buffer: a chunk formatted elsewhere, which copying through the
  // buffer would cost the writing thread a second pass over.
  static constexpr size_t kDirectPiece = size_t{1} << 16;

  // Throws FileError naming the file when it cannot be opened (a directory at the
  // name: "Is a directory"). known_free: the name was free a moment ago (the file is then made without asking
  // again; one made meanwhile is still replaced, never followed).
  static OutFile open(const std::filesystem::path& path, Mode mode = Mode::replace, bool known_free = false);
  static OutFile standard_output();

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

  // Direct access for formatting in place: room(n) guarantees n writable bytes at
  // the returned pointer; advance(p) marks everything before p as written.
  char* room(size_t n) {
    if (static_cast<size_t>(end_ - cur_) < n) make_room(n);
    return cur_;
  }
  void advance(char* p) { cur_ = p; }

  // The last byte written ('\n' before the first): fixed-format fields look at it to stay apart.
  char last_char() const { return cur_ != nullptr && buf_ && cur_ > buf_.get() ? cur_[-1] : last_; }

  void flush();  // throws FileError on a write failure
  // Flush and close (a replaced file: rename it over its name); the object then
  // holds nothing. The destructor closes the same way, except while an exception
  // unwinds: then a replaced file's temporary is removed and the old file stays.
  void close();
  bool is_open() const { return file_ != nullptr || fd_ >= 0 || memory_ || sink_; }
  // Standard output on a terminal: a person is waiting on the progress lines (flush them as they come).
  bool is_terminal() const { return terminal_; }

  const std::string& memory() const { return mem_; }  // memory sink only (after flush)
  std::string take_memory();                          // flushes, returns and clears
  // Memory sink only, before anything is written: write into `storage` (cleared, its capacity kept).
  void reuse_memory(std::string storage) {
    storage.clear();
    mem_ = std::move(storage);
  }
  const std::string& name() const { return name_; }

  // The notes of a result file: with notes, a fixed-format value too wide for its field is written in full and
  // reported under `as` (the file's own name when empty); without, the field is filled with asterisks.
  void set_notes(OverflowNotes* notes, std::string as = {}) {
    notes_ = notes;
    notes_name_ = std::move(as);
  }
  OverflowNotes* notes() const { return notes_; }
  // Where the old contents of a replaced file go when this one takes its place (nullptr: freed at once).
  void set_releaser(FileReleaser* releaser) { releaser_ = releaser; }
  const std::string& notes_name() const { return notes_name_.empty() ? name_ : notes_name_; }

 private:
  struct Unbuffered {};
  explicit OutFile(Unbuffered) {}  // a file or stream to be: its buffer comes when it is opened
  void put_slow(std::string_view s);
  void write_out(const char* p, size_t n);  // to the file, past the buffer
  void make_room(size_t n);
  void init_buffer(size_t size);
  void discard();
  void release();  // lets go of the stream and, unless a memory sink, of the buffer

  std::FILE* file_ = nullptr;        // standard output (its stdio buffer is shared with the rest of the program)
  int fd_ = -1;                      // a file written with our own buffer
  std::filesystem::path temporary_;  // replace mode: put in place of target_ at close
  bool unnamed_ = false;             // replace mode, fd_ a file with no name yet: linked as target_ at close
  std::filesystem::path target_;
  bool replaces_regular_ = false;    // a regular file sat at target_ when opened: exchanged, not renamed over
  bool terminal_ = false;
  int unwinding_ = 0;                // exceptions in flight when opened
  bool sink_ = false;                // keep mode on a taken name: writes go nowhere
  bool memory_ = false;
  std::string name_;
  std::string mem_;
  std::unique_ptr<char[]> buf_;  // not zero-filled: opening a file stays cheap
  size_t cap_ = 0;
  char* cur_ = nullptr;
  char* end_ = nullptr;
  char last_ = '\n';
  OverflowNotes* notes_ = nullptr;
  FileReleaser* releaser_ = nullptr;
  std::string notes_name_;
};

}  // namespace tavex
