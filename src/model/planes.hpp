#pragma once
// The expanded plane set: every family's symmetry images, in family order.
#include <array>
#include <vector>

namespace tavex {

struct Plane {
  std::array<int, 3> hkl{};      // normali: integer indices, as the legacy files print them (Miller indices
                                 // of the --lattice cell when one is given)
  std::array<double, 3> unit{};  // hkl / |hkl|, or G / |G| under --lattice (Cartesian). The plane is unit . x = w;
                                 // an 'S' plane keeps unit . x <= w, a 'B' plane keeps unit . x >= w (its outward
                                 // normal is -unit)
  std::array<double, 3> normal{};  // the normal every geometric step uses: hkl as reals, or unit under --lattice
  double norm = 0.0;             // modulus_nor: |normal| (|hkl|, or 1 under --lattice)
  double w = 0.0;                // esup: distance from the origin along the unit normal
  double rhs = 0.0;              // prod: norm * w, the right-hand side of normal . x = rhs
  char type = 'S';               // type_surf: 'S' or 'B'
  int family = 0;                // 0-based index into Inputs::families
  bool is_copy = false;          // repeats an earlier plane (same direction, w and letter): carries no vertex
};

struct Planes {
  std::vector<Plane> planes;  // M; plane label i of the files is planes[i - 1]
  int base = -1;              // label_base - 1: the first base plane, -1 when there is none
  double scale = 1.0;         // the solid's size, the unit of every length tolerance (tol::length_scale)
  bool cartesian = false;     // --lattice: the normals are real unit vectors (the inside test measures along them)
};

}  // namespace tavex
