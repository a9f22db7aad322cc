#include <cmath>
#include <cstdint>

#include "linalg/linalg.hpp"
#include "textio/errors.hpp"

namespace tavex {

namespace {

double length_of(const int a[3]) {
  int64_t s = 0;  // sum of squares in integers, then converted
  for (int c = 0; c < 3; ++c) s += static_cast<int64_t>(a[c]) * a[c];
  return std::sqrt(static_cast<double>(s));
}

}  // namespace

void intersection_point(const int a[3], double wa, const int b[3], double wb, double p[3]) {
  const double ra = wa * length_of(a);
  const double rb = wb * length_of(b);
  // Try setting z, then y, then x to 0; the other two axes in cyclic order.
  for (int e = 3; e >= 1; --e) {
    const int c1 = e % 3;        // 0-based index of axis (e mod 3) + 1
    const int c2 = (e + 1) % 3;  // 0-based index of axis ((e + 1) mod 3) + 1
    const int A[2][2] = {{a[c1], a[c2]}, {b[c1], b[c2]}};
    double B[2][2];
    bool singular = false;
    matrix_inv2_int(A, B, singular);
    if (singular) continue;
    p[e - 1] = 0.0;
    p[c1] = (0.0 + B[0][0] * ra) + B[0][1] * rb;
    p[c2] = (0.0 + B[1][0] * ra) + B[1][1] * rb;
    return;
  }
  throw Stop("VEDERE : sempre singolare ???");
}

}  // namespace tavex
