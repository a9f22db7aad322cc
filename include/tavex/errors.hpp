#pragma once
// What the library throws. It never exits, prints or reads a stream: every failure is one of these, and the
// caller (the command line, the Python module, the batch mode) decides what to show and which status to end with.
#include <stdexcept>
#include <string>

namespace tavex {

// The base of every error the library throws: catch this to catch them all.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A value of the input cannot be used (a negative w, all-zero indices, an unknown multiplicity code, a lattice
// constant that is not positive, values too large to give finite planes). what() is the whole message. When the
// caller named where the value came from (a file and a line), `file` and `line` say so (line 0: none); `value` is
// the offending value as text when there is one; `reason` names the check for callers that answer each check in
// their own words.
class InputError : public Error {
 public:
  enum class Reason {
    other,
    lattice_constant,   // the filling's lattice constant is not a positive finite number
    lattice_kind,       // an unknown kind of filling lattice
    hexagonal_c,        // c = 0 for the simple hexagonal filling lattice
    multiplicity_code,  // a family's multiplicity code is not 1, 2, 4, 0 or -1
    negative_value,     // a family's value (w or b) is negative
    type_letter,        // a family's type is neither S nor B
    zero_indices,       // a family's indices are all zero
    index_too_large,    // a family's index is beyond kLargestIndex in magnitude
    b_without_trace,    // the b marker on a (0 0 l) family, whose plane has no trace in the xy plane
    marker,             // a family's marker is neither w nor b
  };
  explicit InputError(const std::string& message, Reason reason = Reason::other, std::string file = {}, int line = 0,
                      std::string value = {})
      : Error(message), reason_(reason), file_(std::move(file)), line_(line), value_(std::move(value)) {}
  Reason reason() const { return reason_; }
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  const std::string& value() const { return value_; }

 private:
  Reason reason_;
  std::string file_;
  int line_;
  std::string value_;
};

// Inputs that are each valid but cannot go together, or a request outside what the library does (a point group
// that does not keep the cell's metric, a filling kind that does not fit the cell, an atom count no size reaches).
// what() is the whole message.
class UsageError : public Error {
 public:
  explicit UsageError(const std::string& message) : Error(message) {}
};

// A fault of the library itself, or a limit of its representation (more atoms than it can order): not the
// input's fault.
class InternalError : public Error {
 public:
  explicit InternalError(const std::string& message) : Error(message) {}
};

}  // namespace tavex
