#include "crystal/crystal.hpp"

namespace tavex {

double d_spacing(const Lattice& lat, const Hkl& hkl) { return 1.0 / reciprocal_norm(lat, hkl); }

}  // namespace tavex
