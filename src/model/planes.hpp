#pragma once
// The expanded plane set: every family's symmetry images, in family order.
#include <array>
#include <vector>

namespace tavex {

struct Plane {
  std::array<int, 3> hkl{};      // normali: integer indices, as the legacy files print them
  std::array<double, 3> unit{};  // hkl / |hkl| (Cartesian). The plane is unit . x = w; an 'S' plane keeps
                                 // unit . x <= w, a 'B' plane keeps unit . x >= w (its outward normal is -unit)
  double norm = 0.0;             // modulus_nor: |hkl|
  double w = 0.0;                // esup: distance from the origin along the unit normal
  double rhs = 0.0;              // prod: norm * w, the right-hand side of hkl . x = rhs
  char type = 'S';               // type_surf: 'S' or 'B'
  int family = 0;                // 0-based index into Inputs::families
  bool is_copy = false;          // repeats an earlier plane (same direction, w and letter): carries no vertex
};

struct Planes {
  std::vector<Plane> planes;  // M; plane label i of the files is planes[i - 1]
  int base = -1;              // label_base - 1: the first base plane, -1 when there is none
  double scale = 1.0;         // the solid's size, the unit of every length tolerance (tol::length_scale)
};

}  // namespace tavex
