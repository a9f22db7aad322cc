/*
 * Decides whether R is a symmetry of the lattice by comparing R^T g R with the metric g entry by
 * entry.
 */
#include <cmath>

#include "crystal/crystal.hpp"
#include "crystal/tolerances.hpp"

namespace tavex {

bool keeps_metric(const IntMat3& R, const CrystalLattice& lat) {
  const Mat3& g = lat.metric;
  // The tolerance follows the largest squared edge, so the answer does not depend on the length
  // unit.
  const double scale = std::fmax(g[0][0], std::fmax(g[1][1], g[2][2]));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;  // (R^T g R)_ij = sum_kl R_ki g_kl R_lj
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) s += R[k][i] * g[k][l] * R[l][j];
      // For k4z with a = 3 and b = 4, the first entry gives 16 against 9 and fails.
      if (std::fabs(s - g[i][j]) > crystal_tol::kMetric * scale) return false;
    }
  return true;
}

}  // namespace tavex
