/*
 * Inserts the redundant third index: (1, 0, 0) becomes (1, 0, -1, 0).
 */
#include "crystal/crystal.hpp"

namespace tavex {

std::array<int, 4> four_index(const Hkl& hkl) { return {hkl[0], hkl[1], -(hkl[0] + hkl[1]), hkl[2]}; }

}  // namespace tavex
