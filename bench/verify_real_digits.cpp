// Checks format_real and format_real_exact against the C library on any number
// of doubles: the digits must be those of printf's correctly rounded "%.16e"
// (17 significant digits), laid out in fixed notation for 1e-4 <= |v| < 1e17.
//   verify_real_digits [values per class, default 20000000] [threads]
// Classes: random bit patterns, subnormals, coordinates of order 1, values next to
// a tie between two 17-digit decimals, exact ties, and the edges (zeros, powers
// of two and ten and their neighbours, the extremes).
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "io/free_format.hpp"

using namespace tavex;

namespace {

// The expected text, from printf alone.
std::string expected(double v) {
  char s[64];
  std::snprintf(s, sizeof s, "%.16e", v);
  const char* p = s;
  std::string out;
  if (*p == '-') out += *p++;
  const char* e = std::strchr(p, 'e');
  const int exp10 = std::atoi(e + 1);
  if (exp10 < -4 || exp10 >= 17) return out + p;
  std::string digits(1, p[0]);
  digits.append(p + 2, 16);
  if (exp10 >= 0) return out + digits.substr(0, static_cast<size_t>(exp10) + 1) + "." +
                         digits.substr(static_cast<size_t>(exp10) + 1);
  return out + "0." + std::string(static_cast<size_t>(-exp10 - 1), '0') + digits;
}

std::atomic<long long> failures{0};
std::mutex print_mutex;

void check(double v) {
  char a[kRealChars], b[kRealChars];
  const std::string fast(a, format_real(a, v));
  const std::string exact(b, format_real_exact(b, v));
  const std::string want = expected(v);
  if (fast != want || exact != want) {
    if (failures.fetch_add(1) < 20) {
      std::lock_guard<std::mutex> lock(print_mutex);
      std::printf("MISMATCH %a: format_real %s, format_real_exact %s, printf %s\n", v, fast.c_str(), exact.c_str(),
                  want.c_str());
    }
  }
}

double bits(uint64_t b) { return std::bit_cast<double>(b); }

// A value of class c from the generator.
double value_of(int c, std::mt19937_64& g) {
  switch (c) {
    case 0: {  // any finite bit pattern
      double v;
      do v = bits(g()); while (!std::isfinite(v));
      return v;
    }
    case 1:  // subnormal
      return bits((g() & ((uint64_t{1} << 52) - 1)) | (g() & (uint64_t{1} << 63)));
    case 2:  // coordinates
      return std::uniform_real_distribution<double>(-4.0, 4.0)(g) * std::pow(10.0, static_cast<int>(g() % 7) - 3);
    case 3: {  // within a few ulps of the midpoint of two 17-digit decimals
      const uint64_t n = 10000000000000000ull + g() % 90000000000000000ull;
      const int e = static_cast<int>(g() % 600) - 300;
      char s[64];
      std::snprintf(s, sizeof s, "%c.%016llu5e%d", static_cast<char>('0' + n / 10000000000000000ull),
                    static_cast<unsigned long long>(n % 10000000000000000ull), e);
      double v = std::strtod(s, nullptr);
      const int step = static_cast<int>(g() % 5) - 2;
      for (int k = 0; k < std::abs(step); ++k) v = std::nextafter(v, step > 0 ? INFINITY : -INFINITY);
      return v;
    }
    default: {  // an exact tie: j / 2^(t+1) with j odd has 18 significant digits ending in 5
      const int t = 1 + static_cast<int>(g() % 23);
      const double lo = std::pow(10.0, 16 - t), hi = std::pow(10.0, 17 - t);
      const double scale = std::ldexp(1.0, t + 1);
      const auto jlo = static_cast<uint64_t>(std::ceil(lo * scale));
      const auto jhi = static_cast<uint64_t>(std::floor(hi * scale));
      const uint64_t top = std::min<uint64_t>(jhi, (uint64_t{1} << 53) - 1);
      if (top <= jlo) return 0.5;
      const uint64_t j = (jlo + g() % (top - jlo)) | 1;
      return static_cast<double>(j) / scale;
    }
  }
}

void edges() {
  std::vector<double> v = {0.0, -0.0, std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::epsilon()};
  for (int e = -1074; e <= 1023; ++e) v.push_back(std::ldexp(1.0, e));
  for (int e = -323; e <= 308; ++e) {
    char s[32];
    std::snprintf(s, sizeof s, "1e%d", e);
    v.push_back(std::strtod(s, nullptr));
    std::snprintf(s, sizeof s, "9.99999999999999999e%d", e);
    v.push_back(std::strtod(s, nullptr));
  }
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) {
    for (int k = 1; k <= 3; ++k) {
      double up = v[i], down = v[i];
      for (int s = 0; s < k; ++s) {
        up = std::nextafter(up, INFINITY);
        down = std::nextafter(down, -INFINITY);
      }
      v.push_back(up);
      v.push_back(down);
    }
  }
  for (double x : v)
    if (std::isfinite(x)) {
      check(x);
      check(-x);
    }
  std::printf("edges: %zu values\n", 2 * v.size());
}

}  // namespace

int main(int argc, char** argv) {
  const long long per_class = argc > 1 ? std::atoll(argv[1]) : 20000000;
  const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : std::thread::hardware_concurrency();
  const char* names[] = {"any bit pattern", "subnormal", "coordinates", "near a tie", "exact tie"};
  edges();
  for (int c = 0; c < 5; ++c) {
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
      pool.emplace_back([=] {
        std::mt19937_64 g(1000003ull * static_cast<uint64_t>(c) + t);
        for (long long i = t; i < per_class; i += threads) check(value_of(c, g));
      });
    }
    for (auto& th : pool) th.join();
    std::printf("%-16s %lld values\n", names[c], per_class);
  }
  std::printf("%lld mismatches\n", failures.load());
  return failures.load() == 0 ? 0 : 1;
}
