/*
 * Gives the plane spacing as one over the reciprocal vector's length.
 */
#include "crystal/crystal.hpp"

namespace tavex {

double d_spacing(const CrystalLattice& lat, const Hkl& hkl) { return 1.0 / reciprocal_norm(lat, hkl); }

}  // namespace tavex
