/*
 * Strips trailing blanks only, so inner ones survive; an all-blank name becomes empty.
 */
#include "model/variables.hpp"

namespace tavex {

std::string trimmed_name(const std::string& padded) {
  const size_t end = padded.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : padded.substr(0, end + 1);
}

}  // namespace tavex
