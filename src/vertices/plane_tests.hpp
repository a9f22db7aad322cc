#pragma once
// The two per-plane computations of the vertex search, shared by the single-call
// routines (point_3_planes, point_inside) and the prepared PlaneSet.
#include "linalg/linalg.hpp"
#include "model/tolerances.hpp"

namespace tavex::planes {

// The point where the planes with normal rows n[0..2] and right-hand sides
// b[0..2] meet: A^-1 b, each component summed from 0.0 in index order. False when
// the normals are linearly dependent (point untouched).
inline bool intersect(const double A[3][3], const double b[3], double point[3]) {
  double B[3][3];
  if (!inverse_3x3(A, B)) return false;
  for (int p = 0; p < 3; ++p) {
    double s = 0.0;
    for (int q = 0; q < 3; ++q) s = s + B[p][q] * b[q];
    point[p] = s;
  }
  return true;
}

// One plane's half-space test: the point is compared along the last axis e on
// which the normal is not 0, with a slack along that axis (a length in the unit of w).
struct HalfSpace {
  int e = 0, c1 = 0, c2 = 0;  // 0-based axes: e, then the other two in cyclic order
  double n_e = 0.0, n_c1 = 0.0, n_c2 = 0.0;
  double prod = 0.0;
  bool keeps_below = true;  // outside when x_e > z + t; else when x_e < z - t
  double slack = tol::kAxisSlack;

  HalfSpace() = default;
  HalfSpace(const int n[3], double prod_i, char letter, double slack_i = tol::kAxisSlack)
      : prod(prod_i), slack(slack_i) {
    e = n[2] != 0 ? 2 : (n[1] != 0 ? 1 : 0);
    c1 = (e + 1) % 3;
    c2 = (e + 2) % 3;
    n_e = static_cast<double>(n[e]);
    n_c1 = static_cast<double>(n[c1]);
    n_c2 = static_cast<double>(n[c2]);
    // An ordinary plane keeps the side against its normal, a base plane the side along it.
    keeps_below = (letter == 'B') == (n[e] < 0);
  }

  bool rejects(const double x[3]) const {
    const double z = (prod - n_c1 * x[c1] - n_c2 * x[c2]) / n_e;
    return keeps_below ? x[e] > z + slack : x[e] < z - slack;
  }
};

}  // namespace tavex::planes
