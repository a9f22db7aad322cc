/*
 * Screens a plane set, stopping at the first plane that disqualifies it; an empty set with integer
 * normals passes.
 */
#include <cmath>
#include <cstdlib>

#include "vertices/inside_search.hpp"
#include "model/tolerances.hpp"

namespace tavex {

bool output_sensitive_applies(const PlaneSet& planes) {
  if (planes.cartesian()) return false;
  for (int i = 0; i < planes.size(); ++i) {
    const auto& n = planes.hkl(i);
    if (n[0] == 0 && n[1] == 0 && n[2] == 0) return false;
    // Widened before abs, because the smallest int has no positive int counterpart.
    for (int c = 0; c < 3; ++c)
      if (std::abs(static_cast<long long>(n[c])) > tol::kSearchLargestComponent) return false;
    if (!std::isfinite(planes.prod(i)) || !std::isfinite(planes.rhs(i))) return false;
  }
  return true;
}

}  // namespace tavex
