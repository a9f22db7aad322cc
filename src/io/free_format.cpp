#include "io/free_format.hpp"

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

constexpr int kMinE2 = -1074;  // binary exponents of finite non-zero doubles
constexpr int kMaxE2 = 1023;

// Per binade [2^e2, 2^(e2+1)): the smallest 53-bit mantissa at which
// floor(log10) steps from floor_log10_pow2(e2) to one more, or 2^53 when the
// binade holds no power of ten. Only the bits dropped by the table can make it
// one too high, and then the scaled value shows the wrong exponent and the exact
// conversion takes over.
constexpr std::array<uint64_t, kMaxE2 - kMinE2 + 1> make_thresholds() {
  std::array<uint64_t, kMaxE2 - kMinE2 + 1> t{};
  for (int e2 = kMinE2; e2 <= kMaxE2; ++e2) {
    const int k = floor_log10_pow2(e2) + 1;
    uint64_t thr = uint64_t{1} << 53;
    if (k >= kMinK && k <= kMaxK) {
      const Pow10& p = kPow10[static_cast<size_t>(k - kMinK)];
      // 10^k / 2^(e2 - 52) = (hi 2^64 + lo) 2^(e2p - e2 + 52)
      const int shift = -(p.e2 - e2 + 52);  // bits of the mantissa below the unit
      if (shift > 64 && shift < 128) {
        const u128 m = (static_cast<u128>(p.hi) << 64) | p.lo;
        const u128 whole = m >> shift;
        const bool exact = (m & ((static_cast<u128>(1) << shift) - 1)) == 0 && k >= 0 && k <= 55;
        const u128 ceil = exact ? whole : whole + 1;
        if (ceil < (static_cast<u128>(1) << 53)) thr = static_cast<uint64_t>(ceil);
      }
    }
    t[static_cast<size_t>(e2 - kMinE2)] = thr;
  }
  return t;
}

constexpr auto kThresholds = make_thresholds();

constexpr uint64_t kTen16 = 10000000000000000ull;
constexpr uint64_t kTen17 = 100000000000000000ull;

// Per binade e2 and per candidate exponent (j = 0: floor_log10_pow2(e2), j = 1:
// one more), 10^(16 - exp10) 2^(e2 + 68) truncated to 128 bits: with m53 the
// 53-bit mantissa, x = m53 P / 2^120 lies in [10^16, 10^18) and the binary point
// of the product sits at a fixed bit, so no variable shift is needed.
struct Scale {
  uint64_t hi = 0, lo = 0;
};

constexpr std::array<Scale, 2 * (kMaxE2 - kMinE2 + 1)> make_scales() {
  std::array<Scale, 2 * (kMaxE2 - kMinE2 + 1)> t{};
  for (int e2 = kMinE2; e2 <= kMaxE2; ++e2) {
    for (int j = 0; j < 2; ++j) {
      const int k = 16 - (floor_log10_pow2(e2) + j);
      Scale sc;  // stays 0 (no digits fit) if the shift is out of range
      if (k >= kMinK && k <= kMaxK) {
        const Pow10& p = kPow10[static_cast<size_t>(k - kMinK)];
        const int shift = -(p.e2 + e2 + 68);  // floor(floor(x) / 2^s) = floor(x / 2^s)
        if (shift >= 0 && shift < 128) {
          const u128 m = ((static_cast<u128>(p.hi) << 64) | p.lo) >> shift;
          sc = {static_cast<uint64_t>(m >> 64), static_cast<uint64_t>(m)};
        }
      }
      t[static_cast<size_t>(2 * (e2 - kMinE2) + j)] = sc;
    }
  }
  return t;
}

constexpr auto kScales = make_scales();

struct Decimal {
  uint64_t digits;  // 17 digits: 10^16 <= digits < 10^17
  int exp10;        // of the first digit
};

// Decimal of m53 2^(e2-52), m53 a 53-bit mantissa. The scale is 10^k truncated
// (relative error below 2^-120) and the product loses its lowest 56 bits, so the
// computed x is below the true one by less than 2^-59.9: with the top 64 fraction
// bits f, rounding is settled unless f is within 32 of one half. False then, and
// when the exponent taken from the thresholds was off by one.
bool decimal_17(uint64_t m53, int e2, Decimal& d) {
  const auto binade = static_cast<size_t>(e2 - kMinE2);
  const int j = m53 >= kThresholds[binade] ? 1 : 0;
  const Scale& p = kScales[2 * binade + static_cast<size_t>(j)];
  const u128 lo = static_cast<u128>(m53) * p.lo;
  const u128 hi = static_cast<u128>(m53) * p.hi + (lo >> 64);  // product bits 64 and up
  const u128 integer = hi >> 56;
  const uint64_t frac = (static_cast<uint64_t>(hi) << 8) | (static_cast<uint64_t>(lo) >> 56);
  if (integer >= kTen17 || integer < kTen16) return false;
  constexpr uint64_t kHalf = uint64_t{1} << 63;
  if (frac - (kHalf - 32) <= 64) return false;
  uint64_t n = static_cast<uint64_t>(integer) + (frac >> 63);
  int exp10 = floor_log10_pow2(e2) + j;
  if (n == kTen17) {
    n = kTen16;
    ++exp10;
  }
  d = {n, exp10};
  return true;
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

// The eight digits of n < 10^8 as ASCII in one word, the first digit in the
// lowest byte: split into two halves of four digits (one per 32-bit lane), each
// into two pairs (16-bit lanes), each into two digits (bytes). The reciprocal
// multipliers are exact for these ranges and no lane carries into the next.
inline uint64_t eight_digits(uint32_t n) {
  const uint64_t halves = (n / 10000) | (static_cast<uint64_t>(n % 10000) << 32);
  const uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007Full;
  const uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
  const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Full;
  const uint64_t digits = tens | ((pairs - tens * 10) << 8);
  return digits + 0x3030303030303030ull;
}

inline void store(char* p, uint64_t w) { std::memcpy(p, &w, 8); }

// The text of a real from its sign, 17 digits (the first one, then two words of
// eight) and decimal exponent: exponent notation (d.dddddddddddddddde+XX, at
// least two exponent digits) outside 1e-4 <= |v| < 1e17, else the same digits
// with the point moved, as %#.17g. Writes whole words, so bytes past the end of
// the text (within kRealChars) are scratch. No digit is read back from memory.
char* lay_out(char* p, bool negative, char first, uint64_t a, uint64_t b, int exp10) {
  *p = '-';
  p += negative ? 1 : 0;
  if (exp10 >= 0 && exp10 < 17) {
    const int lead = exp10 + 1;  // digits before the point
    p[0] = first;
    store(p + 1, a);
    if (lead <= 8) {
      store(p + lead + 1, a >> (8 * (lead - 1)));  // digits of a after the point
      p[lead] = '.';
      store(p + 10, b);
    } else {
      store(p + 9, b);
      if (lead < 17) store(p + lead + 1, b >> (8 * (lead - 9)));  // digits of b after it
      p[lead] = '.';
    }
    return p + 18;
  }
  if (exp10 < 0 && exp10 >= -4) {
    const int zeros = -exp10 - 1;
    store(p, 0x0000003030302E30ull);  // "0.000"
    p += 2 + zeros;
    p[0] = first;
    store(p + 1, a);
    store(p + 9, b);
    return p + 17;
  }
  p[0] = first;
  p[1] = '.';
  store(p + 2, a);
  store(p + 10, b);
  p += 18;
  *p++ = 'e';
  *p++ = exp10 < 0 ? '-' : '+';
  const int e = exp10 < 0 ? -exp10 : exp10;
  if (e >= 100) *p++ = static_cast<char>('0' + e / 100);
  std::memcpy(p, &kPairs[static_cast<size_t>(2 * (e % 100))], 2);
  return p + 2;
}

// From 17 digits given as text.
char* lay_out(char* p, bool negative, const char* d, int exp10) {
  uint64_t a, b;
  std::memcpy(&a, d + 1, 8);
  std::memcpy(&b, d + 9, 8);
  return lay_out(p, negative, d[0], a, b, exp10);
}

}  // namespace

void put_8_digits(char* p, uint32_t n) { store(p, eight_digits(n)); }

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
  constexpr uint64_t kZeros = 0x3030303030303030ull;
  if (biased == 0 && fraction == 0) return lay_out(p, negative, '0', kZeros, kZeros, 0);
  uint64_t m53 = fraction | (uint64_t{1} << 52);
  int e2 = biased - 1023;
  if (biased == 0) {  // subnormal: normalise the mantissa
    const int len = 64 - std::countl_zero(fraction);
    m53 = fraction << (53 - len);
    e2 = len - 1 - 1074;
  }
  Decimal dec;
  if (!decimal_17(m53, e2, dec)) return format_real_exact(p, v);
  const uint64_t top = dec.digits / 100000000;  // the first nine digits
  const auto first = static_cast<uint32_t>(top) / 100000000;
  const auto a = static_cast<uint32_t>(top) - first * 100000000;
  const auto b = static_cast<uint32_t>(dec.digits - top * 100000000);
  return lay_out(p, negative, static_cast<char>('0' + first), eight_digits(a), eight_digits(b), dec.exp10);
}

char* shortest_real(char* p, double x) {
  if (x == 0.0) {  // -0 too
    *p = '0';
    return p + 1;
  }
  return std::to_chars(p, p + 24, x).ptr;
}

std::string format_real(double x) {
  char buf[32];
  return std::string(buf, shortest_real(buf, x));
}

}  // namespace tavex
