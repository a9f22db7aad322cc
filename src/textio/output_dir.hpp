#pragma once
// The directory a run reads its inputs from and writes its results to.
#include <filesystem>
#include <string_view>

#include "textio/out_file.hpp"
#include "textio/overflow_notes.hpp"

namespace tavex {

class OutputDir {
 public:
  // notes: where overflowing fields of the result files are reported (nullptr: fields overflow into asterisks).
  // releaser: where the old contents of replaced results are let go of (nullptr: freed at once).
  explicit OutputDir(std::filesystem::path dir = ".", OverflowNotes* notes = nullptr,
                     FileReleaser* releaser = nullptr)
      : dir_(std::move(dir)), notes_(notes), releaser_(releaser) {}

  // dir / name.
  std::filesystem::path path(std::string_view name) const { return dir_ / name; }

  // Opens dir / name for writing, carrying the notes. Throws FileError naming the file when it cannot be opened.
  OutFile open(std::string_view name, OutFile::Mode mode = OutFile::Mode::replace) const {
    OutFile out = OutFile::open(path(name), mode);
    out.set_notes(notes_);
    out.set_releaser(releaser_);
    return out;
  }

  const std::filesystem::path& dir() const { return dir_; }
  OverflowNotes* notes() const { return notes_; }

 private:
  std::filesystem::path dir_;
  OverflowNotes* notes_;
  FileReleaser* releaser_;
};

}  // namespace tavex
