/*
 * Tests each direct matrix of the group against the lattice metric; the first one that does not
 * keep it throws an error with the lattice the group needs.
 */
#include <sstream>

#include "crystal/crystal.hpp"

namespace tavex {

void check_group_fits(const PointGroup& group, const CrystalLattice& lat) {
  for (const IntMat3& r : group.direct) {
    if (keeps_metric(r, lat)) continue;
    std::ostringstream s;
    s.precision(10);
    s << "--point-group " << group.symbol << " needs " << group.needs << "; the lattice is a = " << lat.a
      << ", b = " << lat.b << ", c = " << lat.c << ", alpha = " << lat.alpha << ", beta = " << lat.beta
      << ", gamma = " << lat.gamma;
    throw CrystalError(s.str());
  }
}

}  // namespace tavex
