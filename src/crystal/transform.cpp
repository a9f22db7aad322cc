/*
 * Multiplies the integer matrix by the indices, taken as a column vector.
 */
#include "crystal/crystal.hpp"

namespace tavex {

Hkl transform(const IntMat3& m, const Hkl& v) {
  Hkl r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

}  // namespace tavex
