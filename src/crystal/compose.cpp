/*
 * Multiplies two integer matrices exactly; the product applies y first, then x.
 */
#include "crystal/crystal.hpp"

namespace tavex {

IntMat3 compose(const IntMat3& x, const IntMat3& y) {
  IntMat3 p{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) p[i][j] += x[i][k] * y[k][j];
  return p;
}

}  // namespace tavex
