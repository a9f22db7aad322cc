#pragma once
// The 3 x 3 inverse of the vertex search.
//
// Every sum whose order matters starts from 0.0 and adds its terms in index order; results print with 17
// digits, so a different order would show.

namespace tavex {

// B = A^-1 through the adjugate, allocation-free: det by cofactors along row 1, each entry
// sign * minor / det. Returns false when |det A| < singular (B untouched).
// A[r-1][c-1] is A(r, c). Errors: InputError("ERROR in \"inverse\" : non è inverse !") when A B or B A is not the
// identity within tol::kInverseCheck (the inverse lost its digits: normals far from integers of moderate size).
bool inverse_3x3(const double A[3][3], double B[3][3], double singular = 1e-4);

}  // namespace tavex
