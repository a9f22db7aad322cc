#pragma once
// The two ways a run ends early. Both are thrown by stages and caught in main.
#include <stdexcept>
#include <string>

namespace tavex {

// A fatal input condition. Its message lines are already on standard output;
// main prints "STOP <text>" on standard error when there is a text. Exit status 1.
class Stop : public std::exception {
 public:
  Stop() = default;
  explicit Stop(std::string text) : text_(std::move(text)), has_text_(true) {}
  const std::string& text() const { return text_; }
  bool has_text() const { return has_text_; }
  const char* what() const noexcept override { return has_text_ ? text_.c_str() : "STOP"; }

 private:
  std::string text_;
  bool has_text_ = false;
};

// A failure of file or number reading (or of writing an output file). The message
// is the whole line for standard error, e.g.
// "tavex: Input_TAVEX.input, line 3: expected an integer for l_modulus_normals, found 'one'".
// Exit status 2.
class FileError : public std::runtime_error {
 public:
  explicit FileError(const std::string& message) : std::runtime_error("tavex: " + message) {}
  // The last part of the message: the system's reason ("No space left on device"),
  // for a caller that names the file differently.
  std::string reason() const {
    const std::string m = what();
    const size_t at = m.rfind(": ");
    return at == std::string::npos ? m : m.substr(at + 2);
  }
};

}  // namespace tavex
