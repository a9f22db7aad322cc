#include <cmath>

#include "linalg/cofactor.hpp"
#include "linalg/linalg.hpp"

namespace tavex {

namespace {

// The 2 x 2 determinant of A without row r and column c (0-based), formed as
// `determinant` forms it: the kept rows and columns in order, a11 a22 - a12 a21.
inline double minor2(const double A[3][3], int r, int c) {
  const int r1 = r == 0 ? 1 : 0;
  const int r2 = r == 2 ? 1 : 2;
  const int c1 = c == 0 ? 1 : 0;
  const int c2 = c == 2 ? 1 : 2;
  return A[r1][c1] * A[r2][c2] - A[r1][c2] * A[r2][c1];
}

}  // namespace

bool inverse_3x3(const double A[3][3], double B[3][3]) {
  using cofactor::sign_of;
  // Expansion along row 1, terms added to 0.0 in column order.
  double d = 0.0;
  for (int q = 0; q < 3; ++q) d = d + sign_of(q) * A[0][q] * minor2(A, 0, q);
  if (std::fabs(d) < cofactor::kSingular) return false;

  for (int p = 0; p < 3; ++p) {
    for (int q = 0; q < 3; ++q) B[p][q] = sign_of(p + q) * minor2(A, q, p) / d;
  }
  cofactor::check_inverse(
      3, [A](int r, int c) { return A[r - 1][c - 1]; }, [B](int r, int c) { return B[r - 1][c - 1]; });
  return true;
}

}  // namespace tavex
