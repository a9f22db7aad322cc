/*
 * Distance and cross products of 3-component vectors, returned through the last parameter.
 */
#include <cmath>
#include <cstdint>

#include "linalg/linalg.hpp"

namespace tavex {

void module_diff_vect(const double a[3], const double b[3], double& d) {
  const double dx = a[0] - b[0];
  const double dy = a[1] - b[1];
  const double dz = a[2] - b[2];
  d = std::sqrt(dx * dx + dy * dy + dz * dz);
}

void prod_vettore_int(const int a[3], const int b[3], int c[3]) {
  // 32-bit integer arithmetic, formed unsigned so that an overflow wraps
  // instead of being undefined.
  auto cross = [](int p, int q, int r, int s) {
    // Wrapping is modulo 2^32, so a result that fits an int is right even when a product
    // overflows: 65536 * 65536 - 65536 * 65535 gives 65536.
    const auto u = [](int x) { return static_cast<uint32_t>(x); };
    return static_cast<int>(u(p) * u(q) - u(r) * u(s));
  };
  c[0] = cross(a[1], b[2], a[2], b[1]);
  c[1] = cross(a[2], b[0], a[0], b[2]);
  c[2] = cross(a[0], b[1], a[1], b[0]);
}

// c is stored while a and b are still being read, so it must not overlap either.
void prod_vettore_real(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace tavex
