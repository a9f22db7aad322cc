/*
 * Computes the length of the plane's reciprocal vector and throws on (0 0 0), which has no
 * direction.
 */
#include <cmath>

#include "crystal/crystal.hpp"

namespace tavex {

double reciprocal_norm(const CrystalLattice& lat, const Hkl& hkl) {
  if (hkl[0] == 0 && hkl[1] == 0 && hkl[2] == 0) throw CrystalError("the indices (0 0 0) name no plane");
  const Vec3 g = reciprocal_vector(lat, hkl);
  return std::sqrt(0.0 + g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
}

}  // namespace tavex
