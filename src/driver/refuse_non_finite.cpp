#include <cmath>
#include <cstdio>
#include <string>

#include "driver/driver.hpp"
#include "textio/errors.hpp"

namespace tavex {

void refuse_non_finite(const Planes& planes, const std::string& facet_file) {
  // A meeting point is A^-1 b with |det A| >= 1 (integer normals) and adjugate entries at most 2 m^2, so each
  // coordinate is at most 6 m^2 max|b|; the inside test adds products of m with such coordinates. 16 m^3 max|b|
  // finite keeps every right-hand side, vertex and inside-test value finite.
  double m = 1.0, b = 0.0;
  size_t worst = 0;
  for (size_t i = 0; i < planes.planes.size(); ++i) {
    const Plane& p = planes.planes[i];
    for (int c = 0; c < 3; ++c) m = std::fmax(m, std::fabs(static_cast<double>(p.hkl[c])));
    if (!(std::fabs(p.rhs) <= b)) {
      b = std::fabs(p.rhs);
      worst = i;
    }
  }
  if (planes.planes.empty() || std::isfinite(16.0 * m * m * m * b)) return;
  const Plane& p = planes.planes[worst];
  char w[32];
  std::snprintf(w, sizeof w, "%.17g", p.w);
  throw Stop(facet_file + ", line " + std::to_string(p.family + 2) + ": the value " + w + " of family " +
             std::to_string(p.family + 1) +
             " is too large: its planes' right-hand sides (w |n|) or the points where they meet would not be finite "
             "numbers");
}

}  // namespace tavex
