/*
 * Inverts an n x n matrix through the adjugate: a determinant test, then signed minors over the
 * determinant, then a check of both products; a scalar takes its own path without that check.
 */
#include <cmath>

#include "linalg/cofactor.hpp"
#include "linalg/linalg.hpp"
#include "textio/free_format.hpp"

namespace tavex {

namespace {

void inverse_1x1(const Matrix& A, Matrix& B, bool& ok, OutFile& console) {
  const double a = A(1, 1);
  if (std::fabs(a) < cofactor::kSingular) {
    free_line(console, "Matrice (scalare) NON invertibile : det = ", a);
    ok = false;
    return;
  }
  free_line(console, "Scalare inverso = ", 1.0 / a);
  B.resize(1);
  B(1, 1) = 1.0 / a;
}

}  // namespace

void inverse(int n, const Matrix& A, Matrix& B, bool& ok, OutFile& console) {
  ok = true;
  if (n < 1) throw Stop("ERRORE in \"determinant\": rango negativo o nullo !!");
  if (n == 1) {
    inverse_1x1(A, B, ok, console);
    return;
  }
  if (n > 999) throw Stop("ERRORE in \"determinant\" : sistemare scrittura x rg + grande !!");
  assert(A.size() >= n);

  double d = 0.0;
  determinant(n, A, 1, 0, d);
  // Tested before B is resized, so a singular A leaves B as it was.
  if (std::fabs(d) < cofactor::kSingular) {
    ok = false;
    return;
  }
  B.resize(n);
  Matrix work(n - 1);
  for (int p = 1; p <= n; ++p) {
    for (int q = 1; q <= n; ++q) {
      // For A = {1 2; 3 4}, d = -2 and B(1, 2) drops row 2 and column 1: -1 * 2 / -2 = 1.
      minor(n, A, q, p, work);  // transposed: the adjugate
      double m = 0.0;
      determinant(n - 1, work, 1, 0, m);
      B(p, q) = cofactor::sign_of(p + q) * m / d;
    }
  }
  cofactor::check_inverse(
      n, [&A](int r, int c) { return A(r, c); }, [&B](int r, int c) { return B(r, c); });
}

}  // namespace tavex
