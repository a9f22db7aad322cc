/*
 * Rescales one plane's inside test to a unit normal, so offsets are true distances; the normal
 * must be non-zero.
 */
#include <cmath>

#include "vertices/inside_search.hpp"

namespace tavex {

KeptSide kept_side(const PlaneSet& planes, int i, double relax) {
  const auto& n = planes.hkl(i);
  const double norm = std::sqrt(static_cast<double>(n[0]) * n[0] + static_cast<double>(n[1]) * n[1] +
                                static_cast<double>(n[2]) * n[2]);
  const double sign = planes.letter(i) == 'B' ? -1.0 : 1.0;
  KeptSide k;
  for (int a = 0; a < 3; ++a) k.u[a] = sign * n[a] / norm;
  // relax is added after the division, so it is a distance.
  k.d = sign * planes.prod(i) / norm + relax;
  return k;
}

}  // namespace tavex
