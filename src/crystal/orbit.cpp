/*
 * Applies each matrix of group.miller to the indices and keeps the distinct images in order of
 * first appearance.
 */
#include <algorithm>

#include "crystal/crystal.hpp"

namespace tavex {

std::vector<Hkl> orbit(const PointGroup& group, const Hkl& hkl) {
  std::vector<Hkl> out;
  for (const IntMat3& n : group.miller) {
    const Hkl img = transform(n, hkl);
    if (std::find(out.begin(), out.end(), img) == out.end()) out.push_back(img);
  }
  return out;
}

}  // namespace tavex
