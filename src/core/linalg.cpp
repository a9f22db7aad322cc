#include <cmath>

#include "core/linalg.hpp"

#include "tavex/errors.hpp"
#include "tavex/tolerances.hpp"

namespace tavex {

namespace {

const char* const kNotInverse = "ERROR in \"inverse\" : non è inverse !";

// (-1)^k as a real; multiplying by it is exact.
inline double sign_of(int k) { return k % 2 == 0 ? 1.0 : -1.0; }

// Row p of L times column q of R (1-based, n = 3), summed from 0.0 in index order.
template <class L, class R>
double product_entry(const L& l, const R& r, int p, int q) {
  double s = 0.0;
  for (int k = 1; k <= 3; ++k) s = s + l(p, k) * r(k, q);
  return s;
}

// Throws unless L R is the identity within the tolerance, row by row: first the diagonal entry, then the others
// of that row.
template <class L, class R>
void check_product(const L& l, const R& r) {
  for (int p = 1; p <= 3; ++p) {
    if (std::fabs(product_entry(l, r, p, p) - 1.0) > tol::kInverseCheck) throw InputError(kNotInverse);
    for (int q = 1; q <= 3; ++q) {
      if (q != p && std::fabs(product_entry(l, r, p, q)) > tol::kInverseCheck) throw InputError(kNotInverse);
    }
  }
}

// The 2 x 2 determinant of A without row r and column c (0-based), formed as
// `determinant` forms it: the kept rows and columns in order, a11 a22 - a12 a21.
inline double minor2(const double A[3][3], int r, int c) {
  const int r1 = r == 0 ? 1 : 0;
  const int r2 = r == 2 ? 1 : 2;
  const int c1 = c == 0 ? 1 : 0;
  const int c2 = c == 2 ? 1 : 2;
  return A[r1][c1] * A[r2][c2] - A[r1][c2] * A[r2][c1];
}

// Whether every entry is a whole number of magnitude at most 1000 (the normals
// of the triple search). Then the minors and det are exact integers, |det| >= 1
// once it passes the singularity test, and each entry of A B or B A is within
// 4 * 2^-53 * 6 * 1000^3 < 3e-6 of the identity: the check cannot fail.
inline bool small_whole_numbers(const double A[3][3]) {
  bool small = true;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const double x = A[r][c];
      // The conversion is defined: |x| <= 1000 is tested first (and fails for NaN).
      small = small && std::fabs(x) <= 1000.0 && static_cast<double>(static_cast<int>(x)) == x;
    }
  }
  return small;
}

}  // namespace

bool inverse_3x3(const double A[3][3], double B[3][3], double singular) {
  // Local copies: B may not alias A, so nothing is read again after a store.
  double a[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) a[r][c] = A[r][c];
  // Expansion along row 1, terms added to 0.0 in column order.
  double d = 0.0;
  for (int q = 0; q < 3; ++q) d = d + sign_of(q) * a[0][q] * minor2(a, 0, q);
  if (std::fabs(d) < singular) return false;

  double adj[9];
  for (int p = 0; p < 3; ++p)
    for (int q = 0; q < 3; ++q) adj[3 * p + q] = sign_of(p + q) * minor2(a, q, p);
  double inv[9];
  for (int x = 0; x < 9; ++x) inv[x] = adj[x] / d;
  for (int p = 0; p < 3; ++p)
    for (int q = 0; q < 3; ++q) B[p][q] = inv[3 * p + q];
  if (small_whole_numbers(a)) return true;
  // The hard guard against loss of accuracy: A B, then B A.
  const auto a_of = [A](int r, int c) { return A[r - 1][c - 1]; };
  const auto b_of = [B](int r, int c) { return B[r - 1][c - 1]; };
  check_product(a_of, b_of);
  check_product(b_of, a_of);
  return true;
}

}  // namespace tavex
