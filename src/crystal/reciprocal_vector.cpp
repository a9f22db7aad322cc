/*
 * Sums the rows of lat.reciprocal, weighted by the three indices, into one Cartesian vector.
 */
#include "crystal/crystal.hpp"

namespace tavex {

Vec3 reciprocal_vector(const CrystalLattice& lat, const Hkl& hkl) {
  Vec3 g{};
  for (int j = 0; j < 3; ++j) {
    double s = 0.0;
    for (int i = 0; i < 3; ++i) s += hkl[i] * lat.reciprocal[i][j];
    g[j] = s;
  }
  return g;
}

}  // namespace tavex
