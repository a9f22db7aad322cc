#include "linalg/linalg.hpp"
#include "vertices/vertices.hpp"

namespace tavex {

bool point_3_planes(const Variables& v, int i, int j, int k, double point[3]) {
  const int labels[3] = {i, j, k};
  double A[3][3];
  for (int r = 0; r < 3; ++r) {
    const int* n = v.normali.row(static_cast<size_t>(labels[r]));
    for (int c = 0; c < 3; ++c) A[r][c] = static_cast<double>(n[c]);
  }
  double B[3][3];
  if (!inverse_3x3(A, B)) return false;

  double b[3];
  for (int r = 0; r < 3; ++r) {
    const auto l = static_cast<size_t>(labels[r]);
    b[r] = v.esup(l) * v.modulus_nor(l);
  }
  for (int p = 0; p < 3; ++p) {
    double s = 0.0;
    for (int q = 0; q < 3; ++q) s = s + B[p][q] * b[q];
    point[p] = s;
  }
  return true;
}

}  // namespace tavex
