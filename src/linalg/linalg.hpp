#pragma once
// Small dense linear algebra: the 3 x 3 adjugate inverse of the triple search, and
// fixed-size vector and 2 x 2 helpers.
//
// Every sum whose order matters starts from 0.0 and adds its terms in index
// order; results print with 17 digits, so a different order would show.
#include <cassert>
#include <cstddef>
#include <vector>

#include "textio/out_file.hpp"

namespace tavex {

// B = A^-1 through the adjugate, allocation-free: det by cofactors along row 1,
// each entry sign * minor / det (bit for bit the general cofactor inverse for
// n = 3, which the tests keep as its oracle). Returns false when |det A| < 1e-4
// (B untouched). Stops when A B or B A is not the identity within 1e-4.
// A[r-1][c-1] is A(r, c).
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
