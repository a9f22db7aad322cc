#pragma once
// Pieces of the 3 x 3 inverse (and of the tests' general one): the cofactor sign, the
// fixed tolerances, the stop texts and the check that A B and B A are the identity.
#include <cmath>

#include "model/tolerances.hpp"
#include "textio/errors.hpp"

namespace tavex::cofactor {

inline constexpr double kSingular = tol::kSingularDeterminant;  // |det| below this: not invertible
inline constexpr double kCheckTolerance = tol::kInverseCheck;   // allowed deviation of A B from I

inline constexpr const char* kNotInverse = "ERROR in \"inverse\" : non è inverse !";

// (-1)^k as a real; multiplying by it is exact.
inline double sign_of(int k) { return k % 2 == 0 ? 1.0 : -1.0; }

// Row p of L times column q of R, summed from 0.0 in index order. L and R are
// 1-based accessors l(r, c).
template <class L, class R>
double product_entry(int n, const L& l, const R& r, int p, int q) {
  double s = 0.0;
  for (int k = 1; k <= n; ++k) s = s + l(p, k) * r(k, q);
  return s;
}

// Stops unless L R is the identity within the tolerance, row by row: first the
// diagonal entry, then the others of that row.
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

}  // namespace tavex::cofactor
