/*
 * Inverts 2 x 2 matrices in closed form, with one shared formula behind an integer and a real
 * determinant test.
 */
#include <cmath>
#include <cstdint>

#include "linalg/linalg.hpp"
#include "model/tolerances.hpp"

namespace tavex {

namespace {

constexpr double kSingular2 = tol::kSingular2x2;

template <class T>
void invert2(const T A[2][2], double det, double B[2][2]) {
  // Entries become double before the minus sign, so negating the smallest int cannot overflow.
  B[0][0] = static_cast<double>(A[1][1]) / det;
  B[0][1] = -static_cast<double>(A[0][1]) / det;
  B[1][0] = -static_cast<double>(A[1][0]) / det;
  B[1][1] = static_cast<double>(A[0][0]) / det;
}

}  // namespace

void matrix_inv2_int(const int A[2][2], double B[2][2], bool& s) {
  B[0][0] = B[0][1] = B[1][0] = B[1][1] = 0.0;
  // Widened before multiplying: each product is at most 2^62 in magnitude and the difference still
  // fits 64 bits.
  const int64_t det_int = static_cast<int64_t>(A[0][0]) * A[1][1] - static_cast<int64_t>(A[0][1]) * A[1][0];
  const double det = static_cast<double>(det_int);
  s = std::fabs(det) < kSingular2;
  if (!s) invert2(A, det, B);
}

void matrix_inv2_real(const double A[2][2], double B[2][2], bool& s) {
  const double det = A[0][0] * A[1][1] - A[0][1] * A[1][0];
  s = std::fabs(det) < kSingular2;
  if (!s) invert2(A, det, B);
}

}  // namespace tavex
