/*
 * Computes an n x n determinant by recursive cofactor expansion along one row or column, down to
 * the closed 2 x 2 form.
 */
#include "linalg/cofactor.hpp"
#include "linalg/linalg.hpp"

namespace tavex {

// Exactly one of r and c must be positive, the other 0, even for n = 1 where neither is used.
void determinant(int n, const Matrix& A, int r, int c, double& d) {
  if (n < 1) throw Stop("ERRORE in \"determinant.v01\": rango negativo o nullo !!");
  if (r <= 0 && c <= 0) throw Stop("ERROR in \"determinant.v01\" : dove si sviluppa ? : tutti indici = 0 ");
  if (r != 0 && c != 0) {
    throw Stop("ERRORE in \"determinant.v01\" : dove si sviluppa ? : NON c'e un indice nullo!! ");
  }
  if (r > n) throw Stop(cofactor::kRowTooLarge);
  if (c > n) throw Stop(cofactor::kColumnTooLarge);
  assert(A.size() >= n);

  if (n == 1) {
    d = A(1, 1);
    return;
  }
  if (n == 2) {
    d = A(1, 1) * A(2, 2) - A(1, 2) * A(2, 1);
    return;
  }
  Matrix work(n - 1);
  double sum = 0.0;
  for (int t = 1; t <= n; ++t) {
    // Along row r the term runs over the columns, along column c over the rows.
    const int p = r > 0 ? r : t;
    const int q = r > 0 ? t : c;
    // Each recursion level owns its work matrix, so the nested call cannot overwrite this minor.
    minor(n, A, p, q, work);
    double m = 0.0;
    determinant(n - 1, work, 1, 0, m);
    sum = sum + cofactor::sign_of(p + q) * A(p, q) * m;
  }
  d = sum;
}

}  // namespace tavex
