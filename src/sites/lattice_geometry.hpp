#pragma once
// Small vector helpers of the site analysis and the check of a lattice's input.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "sites/sites.hpp"

namespace tavex::sites {

inline double dot(const Point3& u, const Point3& w) {
  double s = 0.0;
  for (int k = 0; k < 3; ++k) s = s + u[k] * w[k];
  return s;
}

// The longest translation vector's length: the scale of the lattice tolerances. Throws std::invalid_argument
// (prefixed by `who`) for an empty basis or vectors that span no volume.
inline double checked_scale(const std::array<Point3, 3>& v, const std::vector<Point3>& basis, const char* who) {
  if (basis.empty()) throw std::invalid_argument(std::string(who) + ": the basis is empty");
  const Point3 c = {v[1][1] * v[2][2] - v[1][2] * v[2][1], v[1][2] * v[2][0] - v[1][0] * v[2][2],
                    v[1][0] * v[2][1] - v[1][1] * v[2][0]};
  double scale = 0.0;
  for (const Point3& u : v) scale = std::max(scale, std::sqrt(dot(u, u)));
  const double volume = std::fabs(dot(v[0], c));
  if (!(scale > 0.0) || !std::isfinite(volume) || !(volume > 1e-12 * scale * scale * scale))
    throw std::invalid_argument(std::string(who) + ": the lattice vectors span no volume");
  return scale;
}

}  // namespace tavex::sites
