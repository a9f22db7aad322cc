#include "io/overflow_notes.hpp"

namespace tavex {

void OverflowNotes::note(const std::string& file, const std::string& field) {
  const bool first = noted_.insert(file + ": " + field).second;
  if (!first) return;
  order_.emplace_back(file, field);
  if (err_ == nullptr) return;
  std::fprintf(err_, "tavex: note: %s: %s does not fit its field; written in full (the line is longer)\n",
               file.c_str(), field.c_str());
  std::fflush(err_);
}

}  // namespace tavex
