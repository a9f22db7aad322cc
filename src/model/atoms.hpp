#pragma once
// The atomistic filling: the lattice and the atoms inside the solid.
#include <array>
#include <vector>

namespace tavex {

struct Atoms {
  bool filled = false;                          // the filling ran (l_do_atomistic != 0)
  int lattice_kind = 0;                         // type_lattice
  double a = 0.0;                               // lattice constant, input unit
  double c = 0.0;                               // kind 5: the c read on standard input
  std::array<std::array<double, 3>, 3> vectors{};  // primitive vectors (vet_prim1..3), input unit
  std::vector<std::array<double, 3>> basis;        // posizbase: K basis positions, input unit
  std::vector<std::array<double, 3>> positions;    // the atoms inside, in the order of out.atomistic-cell.cls
};

}  // namespace tavex
