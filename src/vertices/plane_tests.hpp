#pragma once
// The two per-plane computations of the vertex search, shared by the single-call
// routines (point_3_planes, point_inside) and the prepared PlaneSet.
#include <cmath>

#include "linalg/linalg.hpp"
#include "model/planes.hpp"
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

// One plane's half-space test: the point is compared along one axis e, with a
// slack along that axis (a length in the unit of w). Integer normals use the last
// axis on which the normal is not 0; real unit normals (--lattice) their largest
// component, with the slack scaled so that the test is a signed distance along the
// normal passing the plane by more than the slack given.
struct HalfSpace {
  int e = 0, c1 = 0, c2 = 0;  // 0-based axes: e, then the other two in cyclic order
  double n_e = 0.0, n_c1 = 0.0, n_c2 = 0.0;
  double prod = 0.0;
  bool keeps_below = true;  // outside when x_e > z + t; else when x_e < z - t
  double slack = tol::kAxisSlack;

  HalfSpace() = default;
  HalfSpace(const int n[3], double prod_i, char letter, double slack_i = tol::kAxisSlack)
      : prod(prod_i), slack(slack_i) {
    const double r[3] = {static_cast<double>(n[0]), static_cast<double>(n[1]), static_cast<double>(n[2])};
    set_axes(n[2] != 0 ? 2 : (n[1] != 0 ? 1 : 0), r, letter);
  }
  HalfSpace(const double n[3], double prod_i, char letter, double slack_i = tol::kAxisSlack) : prod(prod_i) {
    int axis = 2;
    for (int c = 1; c >= 0; --c)
      if (std::fabs(n[c]) > std::fabs(n[axis])) axis = c;
    set_axes(axis, n, letter);
    slack = slack_i / std::fabs(n_e);
  }

  bool rejects(const double x[3]) const {
    const double z = (prod - n_c1 * x[c1] - n_c2 * x[c2]) / n_e;
    return keeps_below ? x[e] > z + slack : x[e] < z - slack;
  }

 private:
  void set_axes(int axis, const double n[3], char letter) {
    e = axis;
    c1 = (e + 1) % 3;
    c2 = (e + 2) % 3;
    n_e = n[e];
    n_c1 = n[c1];
    n_c2 = n[c2];
    // An ordinary plane keeps the side against its normal, a base plane the side along it.
    keeps_below = (letter == 'B') == (n_e < 0);
  }
};

// The test of plane p of a set: by its integer indices, or by its unit normal when
// the set's normals are Cartesian (--lattice).
inline HalfSpace half_space(const Plane& p, bool cartesian, double slack) {
  return cartesian ? HalfSpace(p.normal.data(), p.rhs, p.type, slack) : HalfSpace(p.hkl.data(), p.rhs, p.type, slack);
}

}  // namespace tavex::planes
