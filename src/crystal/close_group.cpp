#include <algorithm>
#include <stdexcept>

#include "crystal/crystal.hpp"

namespace tavex {

namespace {

IntMat3 product(const IntMat3& x, const IntMat3& y) {
  IntMat3 p{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) p[i][j] += x[i][k] * y[k][j];
  return p;
}

}  // namespace

std::vector<IntMat3> close_group(const std::vector<IntMat3>& generators) {
  std::vector<IntMat3> group{IntMat3{Hkl{1, 0, 0}, Hkl{0, 1, 0}, Hkl{0, 0, 1}}};
  for (size_t e = 0; e < group.size(); ++e) {
    for (const IntMat3& gen : generators) {
      const IntMat3 p = product(group[e], gen);
      if (std::find(group.begin(), group.end(), p) != group.end()) continue;
      if (group.size() == 48) throw std::logic_error("close_group: more than 48 elements");
      group.push_back(p);
    }
  }
  return group;
}

}  // namespace tavex
