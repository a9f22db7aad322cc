#pragma once
// The general cofactor algebra of n x n real matrices (1 <= n <= 999): minors,
// determinant by cofactor expansion, adjugate inverse with its identity check.
// The run uses only the 3 x 3 inverse; this is its oracle (same operations in the
// same order, so the bits must agree).
#include <cassert>
#include <cmath>
#include <cstddef>
#include <vector>

#include "io/errors.hpp"
#include "io/free_format.hpp"
#include "io/result_file.hpp"
#include "tavex/tolerances.hpp"

namespace tavex::oracle {

namespace cofactor {

inline constexpr double kSingular = tol::kSingularDeterminant;  // |det| below this: not invertible
inline constexpr double kCheckTolerance = tol::kInverseCheck;   // allowed deviation of A B from I

inline constexpr const char* kNotInverse = "ERROR in \"inverse\" : non è inverse !";

// (-1)^k as a real; multiplying by it is exact.
inline double sign_of(int k) { return k % 2 == 0 ? 1.0 : -1.0; }

// Row p of L times column q of R, summed from 0.0 in index order. L and R are 1-based accessors l(r, c).
template <class L, class R>
double product_entry(int n, const L& l, const R& r, int p, int q) {
  double s = 0.0;
  for (int k = 1; k <= n; ++k) s = s + l(p, k) * r(k, q);
  return s;
}

// Stops unless L R is the identity within the tolerance, row by row: first the diagonal entry, then the others
// of that row.
template <class L, class R>
void check_product(int n, const L& l, const R& r) {
  for (int p = 1; p <= n; ++p) {
    if (std::fabs(product_entry(n, l, r, p, p) - 1.0) > kCheckTolerance) throw Stop(kNotInverse);
    for (int q = 1; q <= n; ++q) {
      if (q != p && std::fabs(product_entry(n, l, r, p, q)) > kCheckTolerance) throw Stop(kNotInverse);
    }
  }
}

// The hard guard against loss of accuracy: A B, then B A.
template <class MA, class MB>
void check_inverse(int n, const MA& a, const MB& b) {
  check_product(n, a, b);
  check_product(n, b, a);
}

}  // namespace cofactor

inline constexpr const char* kRowTooLarge = "ERRORE in \"minor\" : indice riga > di rango !!! ";
inline constexpr const char* kColumnTooLarge = "ERRORE in \"minor\" : indice colonna > di rango !!! ";

// A square matrix indexed from 1: A(r, c) is row r, column c.
class Matrix {
 public:
  Matrix() = default;
  explicit Matrix(int n) { resize(n); }
  // Gives the matrix size n; contents are undefined afterwards unless the size
  // was already n (then nothing changes and nothing is allocated).
  void resize(int n) {
    if (n == n_) return;
    n_ = n < 0 ? 0 : n;
    a_.assign(static_cast<size_t>(n_) * static_cast<size_t>(n_), 0.0);
  }
  int size() const { return n_; }
  double& operator()(int r, int c) {
    assert(r >= 1 && r <= n_ && c >= 1 && c <= n_);
    return a_[static_cast<size_t>(r - 1) * static_cast<size_t>(n_) + static_cast<size_t>(c - 1)];
  }
  double operator()(int r, int c) const {
    assert(r >= 1 && r <= n_ && c >= 1 && c <= n_);
    return a_[static_cast<size_t>(r - 1) * static_cast<size_t>(n_) + static_cast<size_t>(c - 1)];
  }

 private:
  int n_ = 0;
  std::vector<double> a_;
};

// B = A without row r and column c (B is given size n-1). Stops on a zero,
// negative or too large index.
inline void minor(int n, const Matrix& A, int r, int c, Matrix& B) {
  // A negative index is as meaningless as 0 and would overrun B.
  if (r <= 0 || c <= 0) throw Stop("ERRORE in \"minor\" : indici del minor = 0 !!!!");
  if (r > n) throw Stop(kRowTooLarge);
  if (c > n) throw Stop(kColumnTooLarge);
  B.resize(n - 1);
  int bp = 0;
  for (int p = 1; p <= n; ++p) {
    if (p == r) continue;
    ++bp;
    int bq = 0;
    for (int q = 1; q <= n; ++q) {
      if (q == c) continue;
      B(bp, ++bq) = A(p, q);
    }
  }
}

// d = det A by cofactor expansion along row r (c = 0) or column c (r = 0);
// every deeper level expands along row 1. Stops on a bad size or index pair.
inline void determinant(int n, const Matrix& A, int r, int c, double& d) {
  if (n < 1) throw Stop("ERRORE in \"determinant.v01\": rango negativo o nullo !!");
  if (r <= 0 && c <= 0) throw Stop("ERROR in \"determinant.v01\" : dove si sviluppa ? : tutti indici = 0 ");
  if (r != 0 && c != 0) {
    throw Stop("ERRORE in \"determinant.v01\" : dove si sviluppa ? : NON c'e un indice nullo!! ");
  }
  if (r > n) throw Stop(kRowTooLarge);
  if (c > n) throw Stop(kColumnTooLarge);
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
    minor(n, A, p, q, work);
    double m = 0.0;
    determinant(n - 1, work, 1, 0, m);
    sum = sum + cofactor::sign_of(p + q) * A(p, q) * m;
  }
  d = sum;
}

// B = A^-1 through the adjugate. ok = false (B untouched, nothing printed) when
// |det A| < 1e-4. The 1 x 1 case prints its one line on `console`. Stops when
// A B or B A is not the identity within 1e-4.
inline void inverse_1x1(const Matrix& A, Matrix& B, bool& ok, TextOut& console) {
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

inline void inverse(int n, const Matrix& A, Matrix& B, bool& ok, TextOut& console) {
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
  if (std::fabs(d) < cofactor::kSingular) {
    ok = false;
    return;
  }
  B.resize(n);
  Matrix work(n - 1);
  for (int p = 1; p <= n; ++p) {
    for (int q = 1; q <= n; ++q) {
      minor(n, A, q, p, work);  // transposed: the adjugate
      double m = 0.0;
      determinant(n - 1, work, 1, 0, m);
      B(p, q) = cofactor::sign_of(p + q) * m / d;
    }
  }
  cofactor::check_inverse(
      n, [&A](int r, int c) { return A(r, c); }, [&B](int r, int c) { return B(r, c); });
}

}  // namespace tavex::oracle
