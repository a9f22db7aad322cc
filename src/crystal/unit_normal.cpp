/*
 * Divides the reciprocal vector by its length; reciprocal_norm runs first and throws on (0 0 0).
 */
#include "crystal/crystal.hpp"

namespace tavex {

Vec3 unit_normal(const CrystalLattice& lat, const Hkl& hkl) {
  const double n = reciprocal_norm(lat, hkl);
  const Vec3 g = reciprocal_vector(lat, hkl);
  return {g[0] / n, g[1] / n, g[2] / n};
}

}  // namespace tavex
