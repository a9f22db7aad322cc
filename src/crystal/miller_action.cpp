#include <stdexcept>

#include "crystal/crystal.hpp"

namespace tavex {

IntMat3 miller_action(const IntMat3& R) {
  // The cofactor matrix C has C^T = adj R = det R * R^-1, so (R^-1)^T = C / det R.
  IntMat3 cof{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      cof[i][j] = R[i1][j1] * R[i2][j2] - R[i1][j2] * R[i2][j1];
    }
  const int det = R[0][0] * cof[0][0] + R[0][1] * cof[0][1] + R[0][2] * cof[0][2];
  if (det != 1 && det != -1) throw std::logic_error("miller_action: det R must be +-1");
  for (auto& row : cof)
    for (int& x : row) x *= det;
  return cof;
}

}  // namespace tavex
