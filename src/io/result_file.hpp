#pragma once
// A result file of the run. It is written to a new temporary file beside its name and put in place when closed:
// a reader never sees half a file, and whatever sat at the name (a symbolic link, a FIFO) is replaced, never
// followed or opened. Where the name is free the temporary has no name at all until then (nothing is left behind
// by a run that is killed); otherwise it is a hidden file renamed over the name.
#include <filesystem>
#include <string>

#include "io/text_out.hpp"

namespace tavex {

class FileReleaser;

class ResultFile final : public TextOut {
 public:
  enum class Mode {
    replace,  // a new file put in place of the name at close (an existing regular file's permission bits kept)
    keep      // create an empty file when the name is free (exclusively); anything already there stays as
              // it is, and what is written then goes nowhere
  };

  // Throws FileError naming the file when it cannot be opened (a directory at the name: "Is a directory").
  // known_free: the name was free a moment ago (the file is then made without asking again; one made meanwhile
  // is still replaced, never followed).
  static ResultFile open(const std::filesystem::path& path, Mode mode = Mode::replace, bool known_free = false);

  // The destructor closes as close() does, except while an exception unwinds: then the new contents are dropped
  // and the old file stays.
  ~ResultFile() override;
  ResultFile(ResultFile&& other) noexcept;
  ResultFile& operator=(ResultFile&& other) noexcept;

  // Flushes and puts the file in place; the object then holds nothing. Throws FileError naming the file.
  void close();

  // Where the old contents of a replaced file go when this one takes its place (nullptr: freed at once).
  void set_releaser(FileReleaser* releaser) { releaser_ = releaser; }

 private:
  explicit ResultFile(std::string name) : TextOut(std::move(name)) {}
  void drain(const char* p, size_t n) override;
  void discard();
  void take_state(ResultFile& other);

  bool open_ = false;
  int fd_ = -1;                      // the file being written (-1 in keep mode on a taken name: nothing is kept)
  std::filesystem::path temporary_;  // a named temporary, put in place of target_ at close
  bool unnamed_ = false;             // fd_ is a file with no name yet: linked as target_ at close
  std::filesystem::path target_;
  bool replaces_regular_ = false;    // a regular file sat at target_ when opened: exchanged, not renamed over
  int unwinding_ = 0;                // exceptions in flight when opened
  FileReleaser* releaser_ = nullptr;
};

}  // namespace tavex
