// The fast 17-digit conversion of reals against the exact one of the standard
// library and against printf, on values chosen where a conversion goes wrong:
// every binade, subnormals, neighbours of powers of ten, values within an ulp
// of a tie between two 17-digit decimals, and exact ties. bench/
// verify_real_digits runs the same comparison on hundreds of millions.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "io/free_format.hpp"

using namespace tavex;

namespace {

std::string fast(double v) {
  char b[kRealChars];
  return std::string(b, format_real(b, v));
}

std::string exact(double v) {
  char b[kRealChars];
  return std::string(b, format_real_exact(b, v));
}

// The 17 digits and the exponent of a text, in printf's "%.16e" form.
std::string as_e_format(const std::string& text) {
  std::string digits;
  size_t first = std::string::npos, point = std::string::npos;
  int exp10 = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == 'e') {
      exp10 = std::atoi(text.c_str() + i + 1);
      break;
    }
    if (c == '.') point = digits.size();
    if (c >= '0' && c <= '9') {
      if (first == std::string::npos && c != '0') first = digits.size();
      digits += c;
    }
  }
  if (point == std::string::npos) point = digits.size();
  if (text.find('e') == std::string::npos) {  // fixed: the exponent from the point
    if (first == std::string::npos) first = point - 1;  // zero
    exp10 = static_cast<int>(point) - static_cast<int>(first) - 1;
    digits = digits.substr(first);
  }
  char out[64];
  std::snprintf(out, sizeof out, "%s%c.%se%c%02d", text[0] == '-' ? "-" : "", digits[0], digits.substr(1, 16).c_str(),
                exp10 < 0 ? '-' : '+', std::abs(exp10));
  return out;
}

std::string printf_e(double v) {
  char s[64];
  std::snprintf(s, sizeof s, "%.16e", v);
  return s;
}

// A value next to the midpoint of two 17-digit decimals (a few ulps either side).
double near_tie(std::mt19937_64& g) {
  const uint64_t n = 10000000000000000ull + g() % 90000000000000000ull;
  char s[64];
  std::snprintf(s, sizeof s, "%llu5e%d", static_cast<unsigned long long>(n), static_cast<int>(g() % 620) - 340);
  double v = std::strtod(s, nullptr);
  const int step = static_cast<int>(g() % 5) - 2;
  for (int k = 0; k < std::abs(step); ++k) v = std::nextafter(v, step > 0 ? INFINITY : -INFINITY);
  return v;
}

// j / 2^(t+1) with j odd has 18 significant digits ending in 5: an exact tie.
double exact_tie(std::mt19937_64& g) {
  const int t = 1 + static_cast<int>(g() % 23);
  const double scale = std::ldexp(1.0, t + 1);
  const auto lo = static_cast<uint64_t>(std::ceil(std::pow(10.0, 16 - t) * scale));
  const auto hi = std::min<uint64_t>(static_cast<uint64_t>(std::pow(10.0, 17 - t) * scale), (uint64_t{1} << 53) - 1);
  return static_cast<double>((lo + g() % (hi - lo)) | 1) / scale;
}

std::vector<double> edge_values() {
  std::vector<double> v = {0.0, std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(), 1e-4, 1e17, 0.5, 0.1};
  for (int e = -1074; e <= 1023; ++e) v.push_back(std::ldexp(1.0, e));
  for (int e = -323; e <= 308; ++e) v.push_back(std::strtod(("1e" + std::to_string(e)).c_str(), nullptr));
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) {
    v.push_back(std::nextafter(v[i], INFINITY));
    v.push_back(std::nextafter(v[i], 0.0));
  }
  return v;
}

}  // namespace

TEST(RealDigits, EightDigitWordsForEveryValueBelow1e8) {
  char digits[8] = {'0', '0', '0', '0', '0', '0', '0', '0'};  // counts up with n
  char got[8];
  for (uint32_t n = 0; n < 100000000; ++n) {
    put_8_digits(got, n);
    if (std::memcmp(got, digits, 8) != 0) FAIL() << n << ": " << std::string(got, 8);
    for (int i = 7; i >= 0 && ++digits[i] > '9'; --i) digits[i] = '0';
  }
}

TEST(RealDigits, FastConversionEqualsExactOne) {
  std::mt19937_64 g(20240601);
  std::vector<double> values = edge_values();
  for (int i = 0; i < 400000; ++i) {
    const double any = std::bit_cast<double>(g());
    if (std::isfinite(any)) values.push_back(any);
    values.push_back(std::bit_cast<double>(g() & ((uint64_t{1} << 52) - 1)));  // subnormal
    values.push_back(std::uniform_real_distribution<double>(-70.0, 70.0)(g));  // coordinates
    values.push_back(near_tie(g));
    values.push_back(exact_tie(g));
  }
  values.push_back(std::numeric_limits<double>::infinity());
  values.push_back(std::nan(""));
  size_t failures = 0;
  for (double v : values) {
    for (double x : {v, -v}) {
      const std::string f = fast(x), e = exact(x);
      if (f != e && ++failures <= 10) ADD_FAILURE() << std::hexfloat << x << ": " << f << " vs " << e;
    }
  }
  EXPECT_EQ(failures, 0u) << "of " << 2 * values.size();
}

// The reference itself: its digits are those of printf's correctly rounded
// "%.16e", ties to even included.
TEST(RealDigits, ExactConversionHasPrintfDigits) {
  std::mt19937_64 g(7);
  std::vector<double> values = edge_values();
  for (int i = 0; i < 20000; ++i) {
    values.push_back(std::bit_cast<double>((g() & ~(uint64_t{0x7ff} << 52)) | (uint64_t{g() % 2046 + 1} << 52)));
    values.push_back(near_tie(g));
    values.push_back(exact_tie(g));
  }
  for (double v : values) {
    if (!std::isfinite(v)) continue;
    const std::string e = exact(v);
    ASSERT_EQ(as_e_format(e), printf_e(v)) << e;
  }
  EXPECT_EQ(exact(1000000000000000.25), "1000000000000000.2");  // a tie, to even
  EXPECT_EQ(exact(1000000000000000.75), "1000000000000000.8");
}
