#include "linalg/cofactor.hpp"
#include "linalg/linalg.hpp"

namespace tavex {

void minor(int n, const Matrix& A, int r, int c, Matrix& B) {
  // A negative index is as meaningless as 0 and would overrun B.
  if (r <= 0 || c <= 0) throw Stop("ERRORE in \"minor\" : indici del minor = 0 !!!!");
  if (r > n) throw Stop(cofactor::kRowTooLarge);
  if (c > n) throw Stop(cofactor::kColumnTooLarge);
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

}  // namespace tavex
