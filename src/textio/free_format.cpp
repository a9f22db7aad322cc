#include "textio/free_format.hpp"

#include <cmath>
#include <cstring>

namespace tavex {

namespace {
char* put_text(char* p, const char* s) {
  const size_t n = std::strlen(s);
  std::memcpy(p, s, n);
  return p + n;
}
}  // namespace

char* format_real(char* p, double v) {
  if (std::isnan(v)) return put_text(p, "NaN");
  if (std::isinf(v)) return put_text(p, v < 0 ? "-Infinity" : "Infinity");
  char* end = p + kRealChars;
  // The exponent after rounding to 17 digits decides between fixed and exponent
  // notation, as %#.17g does.
  char sci[kRealChars];
  auto r = std::to_chars(sci, sci + kRealChars, v, std::chars_format::scientific, 16);
  const char* e = static_cast<const char*>(std::memchr(sci, 'e', static_cast<size_t>(r.ptr - sci)));
  int exp10 = 0;
  std::from_chars(e[1] == '+' ? e + 2 : e + 1, r.ptr, exp10);
  if (exp10 < -4 || exp10 >= 17) {
    const size_t n = static_cast<size_t>(r.ptr - sci);
    std::memcpy(p, sci, n);
    return p + n;
  }
  char* q = std::to_chars(p, end, v, std::chars_format::fixed, 16 - exp10).ptr;
  if (16 - exp10 == 0) *q++ = '.';
  return q;
}

}  // namespace tavex
