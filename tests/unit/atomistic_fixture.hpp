#pragma once
// Plane sets for the atomistic tests, given by their right-hand sides, and the plain inside test as the oracle
// of the filling's fast one.
#include <cmath>
#include <vector>

#include "atomistic/atomistic_parts.hpp"
#include "model/planes.hpp"

namespace tavex::test {

// A plane hkl . x = prod (w |hkl|), with its letter.
struct RhsPlane {
  int h, k, l;
  double prod;
  char letter = 'S';
};

inline Planes planes_by_rhs(const std::vector<RhsPlane>& specs) {
  Planes planes;
  for (const RhsPlane& s : specs) {
    Plane p;
    p.hkl = {s.h, s.k, s.l};
    p.norm = std::sqrt(static_cast<double>(s.h * s.h + s.k * s.k + s.l * s.l));
    for (int c = 0; c < 3; ++c) p.unit[c] = p.hkl[c] / p.norm;
    p.rhs = s.prod;
    p.w = s.prod / p.norm;
    p.type = s.letter;
    if (s.letter == 'B' && planes.base < 0) planes.base = static_cast<int>(planes.planes.size());
    planes.planes.push_back(p);
  }
  return planes;
}

// Every S or B plane's half-space test in label order, each on its own; other letters are not tested.
inline bool plain_inside(const Planes& planes, const Vec3& x) {
  for (const Plane& p : planes.planes) {
    if (plane_is_tested(p) && plane_test(p).rejects(x.data())) return false;
  }
  return true;
}

}  // namespace tavex::test
