#include <cmath>
#include <cstdio>
#include <string>

#include "driver/driver.hpp"
#include "textio/errors.hpp"

namespace tavex {

void refuse_non_finite(const Inputs& inputs) {
  // A family's planes share |hkl| and w (signs and order of the indices change). A meeting point is A^-1 b with
  // |det A| >= 1 (integer normals) and adjugate entries at most 2 m^2, so each coordinate is at most 6 m^2 max|b|;
  // the inside test adds products of m with such coordinates. 16 m^3 max|b| finite keeps every right-hand side,
  // vertex and inside-test value finite.
  double m = 1.0, b = 0.0;
  size_t worst = 0;
  for (size_t f = 0; f < inputs.families.size(); ++f) {
    const Family& fam = inputs.families[f];
    double s = 0.0;
    for (int c = 0; c < 3; ++c) {
      const double h = fam.hkl[c];
      m = std::fmax(m, std::fabs(h));
      s = s + h * h;
    }
    const double rhs = std::fabs(std::sqrt(s) * fam.w);
    if (!(rhs <= b)) {
      b = rhs;
      worst = f;
    }
  }
  if (inputs.families.empty() || std::isfinite(16.0 * m * m * m * b)) return;
  char w[32];
  std::snprintf(w, sizeof w, "%.17g", inputs.families[worst].w);
  throw Stop(inputs.control.facet_file + ", line " + std::to_string(worst + 2) + ": the value " + w +
             " of family " + std::to_string(worst + 1) +
             " is too large: its planes' right-hand sides (w |n|) or the points where they meet would not be finite "
             "numbers");
}

}  // namespace tavex
