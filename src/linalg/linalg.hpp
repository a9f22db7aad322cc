#pragma once
// Small dense linear algebra: cofactor determinant, minors and the adjugate
// inverse of n x n real matrices (1 <= n <= 999), a fast 3 x 3 inverse for the
// triple search, and fixed-size vector and 2 x 2 helpers.
//
// Every sum whose order matters starts from 0.0 and adds its terms in index
// order; results print with 17 digits, so a different order would show.
#include <cassert>
#include <cstddef>
#include <vector>

#include "textio/out_file.hpp"

namespace tavex {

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
void minor(int n, const Matrix& A, int r, int c, Matrix& B);

// d = det A by cofactor expansion along row r (c = 0) or column c (r = 0);
// every deeper level expands along row 1. Stops on a bad size or index pair.
void determinant(int n, const Matrix& A, int r, int c, double& d);

// B = A^-1 through the adjugate. ok = false (B untouched, nothing printed) when
// |det A| < 1e-4. The 1 x 1 case prints its one line on `console`. Stops when
// A B or B A is not the identity within 1e-4.
void inverse(int n, const Matrix& A, Matrix& B, bool& ok, OutFile& console);

// The 3 x 3 inverse of the triple search, allocation-free, giving bit for bit
// what `inverse` gives for n = 3 (same operations in the same order). Returns
// false when |det A| < 1e-4 (B untouched). A[r-1][c-1] is A(r, c).
bool inverse_3x3(const double A[3][3], double B[3][3]);

// Vectors of 3 components, [0..2] for x, y, z.
void module_diff_vect(const double a[3], const double b[3], double& d);  // |a - b|
void prod_vettore_int(const int a[3], const int b[3], int c[3]);         // c = a x b
void prod_vettore_real(const double a[3], const double b[3], double c[3]);

// 2 x 2 inverses, A[r-1][c-1] is A(r, c); s = true when |det A| < 1e-10.
// The integer version clears B first; the real one leaves B as it was when singular.
void matrix_inv2_int(const int A[2][2], double B[2][2], bool& s);
void matrix_inv2_real(const double A[2][2], double B[2][2], bool& s);

// One point p of the line where a . x = wa |a| and b . x = wb |b| meet, with the
// coordinate z, then y, then x set to 0 (the first choice that works). Stops
// when the planes are parallel.
void intersection_point(const int a[3], double wa, const int b[3], double wb, double p[3]);

}  // namespace tavex
