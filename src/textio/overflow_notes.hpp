#pragma once
// The notes a run prints when a value does not fit the fixed field of a result file.
#include <cstdio>
#include <set>
#include <string>

namespace tavex {

// Collects overflowing fields. A file that carries notes (OutFile::set_notes) writes a value too wide for its
// field in full, after one blank, instead of filling the field with asterisks, and reports the field here.
class OverflowNotes {
 public:
  // err: where the notes go (standard error in a run); nullptr keeps them only in the list.
  explicit OverflowNotes(std::FILE* err = nullptr) : err_(err) {}

  // Prints "tavex: note: <file>: <field> ..." the first time this file and field overflow; later calls only count.
  void note(const std::string& file, const std::string& field);

  // Every "<file>: <field>" noted so far, sorted.
  const std::set<std::string>& noted() const { return noted_; }

 private:
  std::FILE* err_;
  std::set<std::string> noted_;
};

}  // namespace tavex
