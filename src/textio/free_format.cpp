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
  // 17 significant digits in exponent form; the exponent (after rounding) then
  // decides between fixed and exponent notation, as %#.17g does. Fixed notation
  // rounds at the same digit, so it is the same digits with the point moved.
  char sci[kRealChars];
  const char* const end = std::to_chars(sci, sci + kRealChars, v, std::chars_format::scientific, 16).ptr;
  const char* digits = sci;
  if (*digits == '-') *p++ = *digits++;
  // digits: d.dddddddddddddddde[+-]XX
  const char* e = digits + 18;
  int exp10 = (e[2] - '0') * 10 + (e[3] - '0');
  if (e + 4 < end) exp10 = exp10 * 10 + (e[4] - '0');
  if (e[1] == '-') exp10 = -exp10;
  if (exp10 < -4 || exp10 >= 17) {
    const size_t n = static_cast<size_t>(end - digits);
    std::memcpy(p, digits, n);
    return p + n;
  }
  char d[17];
  d[0] = digits[0];
  std::memcpy(d + 1, digits + 2, 16);
  if (exp10 >= 0) {
    const size_t lead = static_cast<size_t>(exp10) + 1;
    std::memcpy(p, d, lead);
    p += lead;
    *p++ = '.';
    std::memcpy(p, d + lead, 17 - lead);
    return p + (17 - lead);
  }
  *p++ = '0';
  *p++ = '.';
  for (int z = -1; z > exp10; --z) *p++ = '0';
  std::memcpy(p, d, 17);
  return p + 17;
}

}  // namespace tavex
