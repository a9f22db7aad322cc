#pragma once
// Small vector helpers of the site analysis and the check of a lattice's input.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "tavex/sites.hpp"

namespace tavex::sites {

using tavex::dot;

// The longest translation vector's length: the scale of the lattice tolerances. Throws std::invalid_argument
// (prefixed by `who`) for an empty basis or vectors that span no volume.
inline double checked_scale(const std::array<Vec3, 3>& v, const std::vector<Vec3>& basis, const char* who) {
  if (basis.empty()) throw std::invalid_argument(std::string(who) + ": the basis is empty");
  const Vec3 c = cross(v[1], v[2]);
  double scale = 0.0;
  for (const Vec3& u : v) scale = std::max(scale, std::sqrt(dot(u, u)));
  const double volume = std::fabs(dot(v[0], c));
  if (!(scale > 0.0) || !std::isfinite(volume) || !(volume > 1e-12 * scale * scale * scale))
    throw std::invalid_argument(std::string(who) + ": the lattice vectors span no volume");
  return scale;
}

}  // namespace tavex::sites
