#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "io/fixed_format.hpp"
#include "io/free_format.hpp"

namespace tavex {

namespace {
__extension__ typedef unsigned __int128 u128;

constexpr uint64_t kPow10[] = {1ull,
                               10ull,
                               100ull,
                               1000ull,
                               10000ull,
                               100000ull,
                               1000000ull,
                               10000000ull,
                               100000000ull,
                               1000000000ull,
                               10000000000ull,
                               100000000000ull,
                               1000000000000ull,
                               10000000000000ull,
                               100000000000000ull,
                               1000000000000000ull,
                               10000000000000000ull,
                               100000000000000000ull};
constexpr int kFastDecimals = 17;
}  // namespace

char* fixed_digits(char* p, char* end, double v, int decimals) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  // |v| = m x 2^e2 exactly; |v| x 10^decimals rounded half to even on that exact value is the text's digits.
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (biased ? uint64_t{1} << 52 : 0);
  const int e2 = (biased ? biased : 1) - 1075;
  if (biased == 0x7ff || decimals < 0 || decimals > kFastDecimals || e2 > 10)
    return std::to_chars(p, end, v, std::chars_format::fixed, decimals).ptr;
  const uint64_t scale = kPow10[decimals];
  u128 q;
  if (e2 >= 0) {
    q = static_cast<u128>(m << e2) * scale;  // m x 2^e2 < 2^63
  } else {
    const u128 n = static_cast<u128>(m) * scale;  // < 2^110
    const int s = -e2;
    if (s >= 111) {
      q = 0;  // below 2^-1 of the last decimal: n < 2^(s-1)
    } else {
      q = n >> s;
      const u128 rest = n & ((u128{1} << s) - 1);
      const u128 half = u128{1} << (s - 1);
      if (rest > half || (rest == half && (q & 1))) ++q;
    }
  }
  if (q >> 64) return std::to_chars(p, end, v, std::chars_format::fixed, decimals).ptr;
  const uint64_t units = static_cast<uint64_t>(q);
  if (end - p < 22 + decimals) return std::to_chars(p, end, v, std::chars_format::fixed, decimals).ptr;
  if (bits >> 63) *p++ = '-';
  p = std::to_chars(p, end, units / scale).ptr;
  if (decimals == 0) return p;
  *p++ = '.';
  uint64_t frac = units % scale;
  char* d = p + decimals;
  for (int left = decimals; left > 0;) {
    if (left >= 8) {
      put_8_digits(d - 8, static_cast<uint32_t>(frac % 100000000));
      frac /= 100000000;
      d -= 8;
      left -= 8;
    } else {
      *--d = static_cast<char>('0' + frac % 10);
      frac /= 10;
      --left;
    }
  }
  return p + decimals;
}

}  // namespace tavex
