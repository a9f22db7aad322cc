#pragma once
// The orbit of a family without a copy, for the construction's own two passes over its families.
#include <vector>

#include "tavex/crystal.hpp"

namespace tavex {

// orbit(group, hkl), held in this thread's cache of recent orbits: valid until the thread's next call of this or
// of orbit.
const std::vector<Hkl>& recent_orbit(const PointGroup& group, const Hkl& hkl);

}  // namespace tavex
