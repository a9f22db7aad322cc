#pragma once
// The plane set: every family's symmetry images, in family order, prepared for the construction, with the
// half-space test every inside decision of TAVEX is made by.
#include <cmath>
#include <vector>

#include "tavex/inputs.hpp"
#include "tavex/tolerances.hpp"
#include "tavex/vec3.hpp"

namespace tavex {

// One plane of the set.
struct Plane {
  Hkl hkl{};        // normali: integer indices, as the legacy files print them (Miller indices of the cell when
                    // the crystal has one)
  Vec3 unit{};      // hkl / |hkl|, or G / |G| with a cell (Cartesian). The plane is unit . x = w; an 'S' plane keeps
                    // unit . x <= w, a 'B' plane keeps unit . x >= w (its outward normal is -unit)
  Vec3 normal{};    // the normal every geometric step uses: hkl as reals, or unit with a cell
  double norm = 0.0;  // modulus_nor: |normal| (|hkl|, or 1 with a cell)
  double w = 0.0;     // esup: distance from the origin along the unit normal (unit of length)
  double rhs = 0.0;   // prod: norm * w, the right-hand side of normal . x = rhs
  char type = 'S';    // type_surf: 'S' or 'B'
  int family = 0;     // 0-based index into Inputs::families
  bool is_copy = false;  // repeats an earlier plane (its inside test cannot tell them apart): carries no vertex
};

// The expanded, prepared plane set.
struct Planes {
  std::vector<Plane> planes;  // M; plane label i of the legacy files is planes[i - 1]
  int base = -1;              // label_base - 1: the first base plane, -1 when there is none
  Tolerances tol;             // scaled by the solid's size (the largest |w|)
  bool cartesian = false;     // the crystal has a cell: the normals are real unit vectors
};

// One plane's half-space test: the point is compared along one axis e, with a slack along that axis (a length in
// the unit of w). Integer normals use the last axis on which the normal is not 0; real unit normals (a cell) their
// largest component, with the slack scaled so that the test is a signed distance along the normal passing the
// plane by more than the slack given.
struct HalfSpace {
  int e = 0, c1 = 0, c2 = 0;  // 0-based axes: e, then the other two in cyclic order
  double n_e = 0.0, n_c1 = 0.0, n_c2 = 0.0;
  double prod = 0.0;
  bool keeps_below = true;  // outside when x_e > z + t; else when x_e < z - t
  double slack = tol::kAxisSlack;

  HalfSpace() = default;
  // By integer indices n, right-hand side prod_i, letter 'S' or 'B' and slack.
  HalfSpace(const Hkl& n, double prod_i, char letter, double slack_i) : prod(prod_i), slack(slack_i) {
    set_axes(n[2] != 0 ? 2 : (n[1] != 0 ? 1 : 0), to_vec3(n), letter);
  }
  // By a real normal n.
  HalfSpace(const Vec3& n, double prod_i, char letter, double slack_i) : prod(prod_i) {
    int axis = 2;
    for (int c = 1; c >= 0; --c)
      if (std::fabs(n[c]) > std::fabs(n[axis])) axis = c;
    set_axes(axis, n, letter);
    slack = slack_i / std::fabs(n_e);
  }

  // Whether x is outside (beyond the slack).
  bool rejects(const double x[3]) const {
    const double z = (prod - n_c1 * x[c1] - n_c2 * x[c2]) / n_e;
    return keeps_below ? x[e] > z + slack : x[e] < z - slack;
  }
  // A point on the plane as this test sees it: on its axis, the other coordinates 0.
  Vec3 point_on_plane() const {
    Vec3 x{0.0, 0.0, 0.0};
    x[e] = (prod - n_c1 * x[c1] - n_c2 * x[c2]) / n_e;
    return x;
  }

 private:
  void set_axes(int axis, const Vec3& n, char letter) {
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

// The test of plane p with the given slack: by its integer indices, or by its unit normal when the set's normals
// are Cartesian.
inline HalfSpace half_space(const Plane& p, bool cartesian, double slack) {
  return cartesian ? HalfSpace(p.normal, p.rhs, p.type, slack) : HalfSpace(p.hkl, p.rhs, p.type, slack);
}

// Expands the families (their rule and plane_count set by classify_family) into the plane set, family by family
// in order, each family's planes in the order of its rule (the first is the family's normal as given), an S
// family under the crystal's point group by the group's orbit; fills hkl, w, type and family of every plane (the
// derived fields are prepare_planes').
Planes expand_families(const Inputs& inputs);

// Norms, unit normals, right-hand sides, the tolerances, the base plane and the copies among the planes: a plane
// with the same direction and letter as an earlier one that is not itself a copy, where each one's inside test
// passes a point of the other. With a cell every normal is the Cartesian unit normal of the plane's Miller indices
// (norm 1, rhs = w); without one, or with an exactly cubic cell (whose normals they are), the integer indices.
void prepare_planes(Planes& planes, const CrystalLattice* lattice = nullptr);

// Refuses (InputError) a plane set that encloses a slab thinner than the construction resolves: two opposite
// ordinary planes (outward normals within the inside slack of opposite) whose distance apart is positive but below
// tol::kThinnest times the scale of the set (every length tolerance is relative to the largest |w|; a solid that
// thin would come out as a needle or nothing). The message names both planes, the thickness and the scale.
void check_resolvable(const Planes& planes);

// The same preparation for normals the caller gives as Cartesian vectors, in an orientation of its own (a rotated
// or strained crystal, a twinned particle's segment): each plane's `unit` holds its normal (any length above 0; it is
// made a unit vector) and hkl stays its label. normal = unit, norm 1, rhs = w, cartesian set; the tolerances, the
// base plane and the copies as prepare_planes finds them for a cell's unit normals. Any w is taken (also 0 or
// negative: the origin need not be inside). Error: InputError for a normal that is zero or not finite, or a w that is
// not finite.
void prepare_cartesian_planes(Planes& planes);

}  // namespace tavex
