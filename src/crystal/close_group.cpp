/*
 * Grows a group from the identity by multiplying its elements by the generators until no product
 * is new.
 */
#include <algorithm>
#include <stdexcept>

#include "crystal/crystal.hpp"

namespace tavex {

std::vector<IntMat3> close_group(const std::vector<IntMat3>& generators) {
  std::vector<IntMat3> group{IntMat3{Hkl{1, 0, 0}, Hkl{0, 1, 0}, Hkl{0, 0, 1}}};
  // The loop also reaches elements appended on the way, and an index survives the reallocation
  // that push_back may cause.
  for (size_t e = 0; e < group.size(); ++e) {
    for (const IntMat3& gen : generators) {
      const IntMat3 p = compose(group[e], gen);
      if (std::find(group.begin(), group.end(), p) != group.end()) continue;
      // The largest crystallographic point group, m-3m, has 48 elements; the limit also ends a
      // closure that would never stop.
      if (group.size() == 48) throw std::logic_error("close_group: more than 48 elements");
      group.push_back(p);
    }
  }
  return group;
}

}  // namespace tavex
