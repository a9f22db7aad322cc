#include <algorithm>

#include "crystal/crystal.hpp"

namespace tavex {

std::vector<Hkl> orbit(const PointGroup& group, const Hkl& hkl) {
  std::vector<Hkl> out;
  for (const IntMat3& n : group.miller) {
    Hkl img{};
    for (int i = 0; i < 3; ++i) img[i] = n[i][0] * hkl[0] + n[i][1] * hkl[1] + n[i][2] * hkl[2];
    if (std::find(out.begin(), out.end(), img) == out.end()) out.push_back(img);
  }
  return out;
}

}  // namespace tavex
