#pragma once
// The plain inside test, the oracle of the filling's fast one.
#include <vector>

#include "tavex/planes.hpp"
#include "test_support.hpp"

namespace tavex::test {

// Every S or B plane's half-space test (with the atom slack) in label order, each on its own; other letters are
// not tested.
inline bool plain_inside(const Planes& planes, const Vec3& x) {
  for (const Plane& p : planes.planes) {
    if (p.type != 'S' && p.type != 'B') continue;
    if (half_space(p, planes.cartesian, planes.tol.atom_slack).rejects(x.data())) return false;
  }
  return true;
}

}  // namespace tavex::test
