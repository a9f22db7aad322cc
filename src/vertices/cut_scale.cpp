#include <algorithm>
#include <cmath>

#include "vertices/inside_search.hpp"
#include "model/tolerances.hpp"

namespace tavex {

CutScale cut_scale(const PlaneSet& planes) {
  // A triple's point is N^-1 b: adjugate entries at most 2 m^2, |det| >= 1, so
  // each coordinate is at most 6 m^2 max|b|; twice that leaves the box clear.
  double m = 1.0, b = 1.0;
  for (int i = 0; i < planes.size(); ++i) {
    for (int c = 0; c < 3; ++c) m = std::max(m, std::fabs(static_cast<double>(planes.hkl(i)[c])));
    b = std::max({b, std::fabs(planes.rhs(i)), std::fabs(planes.prod(i))});
  }
  CutScale s;
  s.box = 2.0 * (6.0 * m * m * b + 1.0);
  s.relax = tol::kSearchRelaxAbsolute + tol::kSearchRelaxRelative * s.box;
  s.on_plane = tol::kSearchCutRelative * s.box;
  return s;
}

}  // namespace tavex
