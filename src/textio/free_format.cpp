#include "textio/free_format.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tavex {

namespace {

__extension__ typedef unsigned __int128 u128;

char* put_text(char* p, const char* s) {
  const size_t n = std::strlen(s);
  std::memcpy(p, s, n);
  return p + n;
}

// ---------------------------------------------------------------------------
// 17 significant digits: the decimal d.dddddddddddddddd x 10^exp10 nearest to v.
//
// v = m 2^q is scaled by a 128-bit truncation of 10^k (relative error below
// 2^-127), which gives x = v 10^k in [10^16, 10^18) with an absolute error below
// 2^-67 and never above the true value. Rounding x to an integer is then exact
// unless its fraction lies within 2^-66 of one half; those rare values (exact
// ties among them) go to the exact conversion of the standard library.

struct Pow10 {
  uint64_t hi, lo;  // mantissa, top bit of hi set
  int e2;           // 10^k ~ (hi 2^64 + lo) 2^e2, truncated
};

constexpr int kMinK = -292;  // 10^k for v up to DBL_MAX ...
constexpr int kMaxK = 340;   // ... and down to the smallest subnormal

// Little-endian multi-word unsigned integer, just enough for the table.
struct Big {
  static constexpr int kWords = 18;
  uint64_t w[kWords] = {};

  constexpr int bits() const {
    for (int i = kWords - 1; i >= 0; --i)
      if (w[i] != 0) return 64 * i + (64 - std::countl_zero(w[i]));
    return 0;
  }
  constexpr void mul_small(uint64_t f) {
    u128 carry = 0;
    for (auto& x : w) {
      const u128 t = static_cast<u128>(x) * f + carry;
      x = static_cast<uint64_t>(t);
      carry = t >> 64;
    }
  }
  constexpr void div_small(uint64_t d) {  // floor division
    u128 rem = 0;
    for (int i = kWords - 1; i >= 0; --i) {
      const u128 cur = (rem << 64) | w[i];
      w[i] = static_cast<uint64_t>(cur / d);
      rem = cur % d;
    }
  }
  // The 128 bits starting at bit `from` (bits below it dropped).
  constexpr u128 bits_from(int from) const {
    u128 r = 0;
    for (int b = 127; b >= 0; --b) {
      const int i = from + b;
      const bool bit = i >= 0 && i < 64 * kWords && ((w[i / 64] >> (i % 64)) & 1);
      r = (r << 1) | (bit ? 1 : 0);
    }
    return r;
  }
};

constexpr Pow10 normalised(const Big& x, int extra_e2) {
  const int len = x.bits();
  const u128 m = x.bits_from(len - 128);  // floor(x / 2^(len-128)), exact truncation
  return {static_cast<uint64_t>(m >> 64), static_cast<uint64_t>(m), extra_e2 + len - 128};
}

constexpr std::array<Pow10, kMaxK - kMinK + 1> make_pow10() {
  std::array<Pow10, kMaxK - kMinK + 1> t{};
  // 10^k = 5^k 2^k for k >= 0.
  Big five;
  five.w[0] = 1;
  for (int k = 0; k <= kMaxK; ++k) {
    if (k > 0) five.mul_small(5);
    t[static_cast<size_t>(k - kMinK)] = normalised(five, k);
  }
  // 10^-j = (2^W / 5^j) 2^(-W-j); repeated floor division by 5 is floor(2^W / 5^j).
  constexpr int W = 64 * Big::kWords - 1;
  Big inv;
  inv.w[Big::kWords - 1] = uint64_t{1} << 63;
  for (int j = 1; j <= -kMinK; ++j) {
    inv.div_small(5);
    t[static_cast<size_t>(-j - kMinK)] = normalised(inv, -W - j);
  }
  return t;
}

constexpr auto kPow10 = make_pow10();

// floor(e * log10(2)) for |e| <= 1100.
constexpr int floor_log10_pow2(int e) { return (e * 78913) >> 18; }

constexpr uint64_t kTen16 = 10000000000000000ull;
constexpr uint64_t kTen17 = 100000000000000000ull;

struct Decimal {
  uint64_t digits;  // 17 digits: 10^16 <= digits < 10^17
  int exp10;        // of the first digit
};

// Decimal of m 2^q (m > 0); false when the scaled fraction is too close to one half.
bool decimal_17(uint64_t m, int q, Decimal& d) {
  const int e2 = 63 - std::countl_zero(m) + q;
  const int est = floor_log10_pow2(e2);
  for (int exp10 = est; exp10 <= est + 1; ++exp10) {
    const Pow10& p = kPow10[static_cast<size_t>(16 - exp10 - kMinK)];
    const u128 lo = static_cast<u128>(m) * p.lo;
    const u128 hi = static_cast<u128>(m) * p.hi + (lo >> 64);
    const int t = -(q + p.e2);  // fraction bits of m p; 68 <= t <= 128
    if (t < 68 || t > 128) return false;
    const int s = t - 64;
    const u128 integer = hi >> s;
    if (integer >= kTen17) continue;  // 10^exp10 was one too small
    if (integer < kTen16) return false;
    const u128 frac = ((hi & ((static_cast<u128>(1) << s) - 1)) << 64) | static_cast<uint64_t>(lo);
    const u128 half = static_cast<u128>(1) << (t - 1);
    const u128 off = frac > half ? frac - half : half - frac;
    if (off <= (static_cast<u128>(1) << (t - 66))) return false;
    uint64_t n = static_cast<uint64_t>(integer) + (frac > half ? 1 : 0);
    int e = exp10;
    if (n == kTen17) {
      n = kTen16;
      ++e;
    }
    d = {n, e};
    return true;
  }
  return false;
}

constexpr std::array<char, 200> make_pairs() {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    t[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return t;
}
constexpr auto kPairs = make_pairs();

void put_8_digits(char* p, uint32_t v) {
  const uint32_t a = v / 10000, b = v % 10000;
  std::memcpy(p, &kPairs[2 * (a / 100)], 2);
  std::memcpy(p + 2, &kPairs[2 * (a % 100)], 2);
  std::memcpy(p + 4, &kPairs[2 * (b / 100)], 2);
  std::memcpy(p + 6, &kPairs[2 * (b % 100)], 2);
}

void put_17_digits(char* p, uint64_t n) {
  const auto top = static_cast<uint32_t>(n / 100000000);  // 9 digits
  const auto low = static_cast<uint32_t>(n % 100000000);
  p[0] = static_cast<char>('0' + top / 100000000);
  put_8_digits(p + 1, top % 100000000);
  put_8_digits(p + 9, low);
}

// The text of a real from its sign, 17 digits and decimal exponent: exponent
// notation (d.dddddddddddddddde+XX, at least two exponent digits) outside
// 1e-4 <= |v| < 1e17, else the same digits with the point moved, as %#.17g.
char* lay_out(char* p, bool negative, const char d[17], int exp10) {
  if (negative) *p++ = '-';
  if (exp10 < -4 || exp10 >= 17) {
    *p++ = d[0];
    *p++ = '.';
    std::memcpy(p, d + 1, 16);
    p += 16;
    *p++ = 'e';
    *p++ = exp10 < 0 ? '-' : '+';
    const int a = exp10 < 0 ? -exp10 : exp10;
    if (a >= 100) *p++ = static_cast<char>('0' + a / 100);
    std::memcpy(p, &kPairs[static_cast<size_t>(2 * (a % 100))], 2);
    return p + 2;
  }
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

}  // namespace

char* format_real_exact(char* p, double v) {
  if (std::isnan(v)) return put_text(p, "NaN");
  if (std::isinf(v)) return put_text(p, v < 0 ? "-Infinity" : "Infinity");
  char sci[kRealChars];
  const char* const end = std::to_chars(sci, sci + kRealChars, v, std::chars_format::scientific, 16).ptr;
  const char* s = sci;
  const bool negative = *s == '-';
  if (negative) ++s;
  // s: d.dddddddddddddddde[+-]XX[X]
  const char* e = s + 18;
  int exp10 = (e[2] - '0') * 10 + (e[3] - '0');
  if (e + 4 < end) exp10 = exp10 * 10 + (e[4] - '0');
  if (e[1] == '-') exp10 = -exp10;
  char d[17];
  d[0] = s[0];
  std::memcpy(d + 1, s + 2, 16);
  return lay_out(p, negative, d, exp10);
}

char* format_real(char* p, double v) {
  const auto bits = std::bit_cast<uint64_t>(v);
  const bool negative = (bits >> 63) != 0;
  const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0x7ff) return format_real_exact(p, v);
  char d[17];
  if (biased == 0 && fraction == 0) {
    std::memset(d, '0', 17);
    return lay_out(p, negative, d, 0);
  }
  const uint64_t m = biased == 0 ? fraction : fraction | (uint64_t{1} << 52);
  const int q = (biased == 0 ? 1 : biased) - 1075;
  Decimal dec;
  if (!decimal_17(m, q, dec)) return format_real_exact(p, v);
  put_17_digits(d, dec.digits);
  return lay_out(p, negative, d, dec.exp10);
}

}  // namespace tavex
