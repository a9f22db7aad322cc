/*
 * Solves for the common point of three planes read from the run's variables.
 */
#include "vertices/plane_tests.hpp"
#include "vertices/vertices.hpp"

namespace tavex {

bool point_3_planes(const Variables& v, int i, int j, int k, double point[3]) {
  const int labels[3] = {i, j, k};
  double A[3][3];
  double b[3];
  for (int r = 0; r < 3; ++r) {
    const auto l = static_cast<size_t>(labels[r]);
    const int* n = v.normali.row(l);
    for (int c = 0; c < 3; ++c) A[r][c] = static_cast<double>(n[c]);
    // The rows are unnormalised integer normals, so the right-hand side carries the factor
    // modulus_nor.
    b[r] = v.esup(l) * v.modulus_nor(l);
  }
  return planes::intersect(A, b, point);
}

}  // namespace tavex
