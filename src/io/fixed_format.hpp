#pragma once
// Fixed-format output by edit descriptors: iW, fW.D, aW, a, nx, quoted text,
// repeat counts and parenthesised groups, e.g. "(i5,4x,3f13.5,'     x ',i2,8x)".
// Numbers are right-aligned; fW.D rounds to D decimals, keeps a leading 0 before
// the point when the width allows, and writes -0.00 for a negative value that
// rounds to zero. A value too wide fills its field with asterisks, or, on a file
// that carries overflow notes (a result file of the run), is written in full after
// one blank and noted once per file and field. Non-finite reals print as
// Infinity, -Infinity or NaN, right-aligned.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "io/text_out.hpp"

namespace tavex {

// One value for a data descriptor.
struct Value {
  enum class Kind { integer, real, text };
  Kind kind;
  long long i = 0;
  double d = 0.0;
  std::string_view s;

  Value(int v) : kind(Kind::integer), i(v) {}
  Value(long v) : kind(Kind::integer), i(v) {}
  Value(long long v) : kind(Kind::integer), i(v) {}
  Value(double v) : kind(Kind::real), d(v) {}
  Value(std::string_view v) : kind(Kind::text), s(v) {}
  Value(const char* v) : kind(Kind::text), s(v) {}
  Value(const std::string& v) : kind(Kind::text), s(v) {}
};

class Format {
 public:
  // Throws std::invalid_argument on a malformed format.
  explicit Format(std::string_view descriptors);

  // Writes the values through the descriptors, then ends the line (unless
  // end_line is false). Output stops at the first data descriptor left without
  // a value; text and blank descriptors before it are written.
  void write(TextOut& out, std::initializer_list<Value> values, bool end_line = true) const;

 struct Item {
    enum class Kind { integer, real, text_w, text, blanks, literal };
    explicit Item(Kind k) : kind(k) {}
    Kind kind;
    int width = 0;
    int decimals = 0;
    std::string literal;  // the text of a quoted literal; for iW and fW.D the field's name in overflow notes
  };

 private:
  std::vector<Item> items_;  // groups and repeat counts already expanded
};

// Single fields, for code that builds a line piece by piece; `field` names the
// field in an overflow note.
void put_i(TextOut& out, long long v, int width, std::string_view field = {});
void put_f(TextOut& out, double v, int width, int decimals, std::string_view field = {});
void put_a(TextOut& out, std::string_view s, int width);

// Writes finite or non-finite v in fixed notation with `decimals` decimals between p and end, byte for byte as
// std::to_chars(p, end, v, std::chars_format::fixed, decimals) does (rounded half to even on the exact binary
// value, "-" for any negative value, -0 included), and returns the end of the text. Values below 2^64 x 10^-decimals
// with up to 17 decimals take an exact 128-bit integer path; the others go to the standard library.
char* fixed_digits(char* p, char* end, double v, int decimals);


}  // namespace tavex
