#pragma once
// The notes a run prints when a value does not fit the fixed field of a result file.
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tavex {

// Collects overflowing fields. A file that carries notes (TextOut::set_notes) writes a value too wide for its
// field in full, after one blank, instead of filling the field with asterisks, and reports the field here.
class OverflowNotes {
 public:
  // err: where the notes go (standard error in a run); nullptr keeps them only in the list.
  OverflowNotes() = default;
  explicit OverflowNotes(std::FILE* err) : err_(err) {}

  // Prints "tavex: note: <file>: <field> ..." the first time this file and field overflow; later calls only count.
  void note(const std::string& file, const std::string& field);

  // Every "<file>: <field>" noted so far, sorted.
  const std::set<std::string>& noted() const { return noted_; }
  // The (file, field) pairs in the order first noted.
  const std::vector<std::pair<std::string, std::string>>& first_noted() const { return order_; }
  // Notes again, in their order, every pair `other` noted (text formatted apart is noted where it is written).
  void replay(const OverflowNotes& other) {
    for (const auto& [file, field] : other.first_noted()) note(file, field);
  }
  void clear() {
    noted_.clear();
    order_.clear();
  }

 private:
  std::FILE* err_ = nullptr;
  std::set<std::string> noted_;
  std::vector<std::pair<std::string, std::string>> order_;
};

}  // namespace tavex
