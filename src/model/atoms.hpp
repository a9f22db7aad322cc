#pragma once
// The atomistic filling: the lattice and the atoms inside the solid.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavex {

struct Atoms {
  bool filled = false;                          // the filling ran (l_do_atomistic != 0)
  int lattice_kind = 0;                         // type_lattice
  double a = 0.0;                               // lattice constant, input unit
  double c = 0.0;                               // kind 5: the c read on standard input
  std::array<std::array<double, 3>, 3> vectors{};  // primitive vectors (vet_prim1..3), input unit
  std::vector<std::array<double, 3>> basis;        // posizbase: K basis positions, input unit
  std::vector<std::array<double, 3>> positions;    // the atoms inside, in the order the filling tried them
  // The rows of out.atomistic-cell.cls (sorted by z when asked): row r holds positions[order[r]]; empty when
  // the rows are in the filling's order. One copy of the atoms with 4 bytes a row, not two copies.
  std::vector<std::uint32_t> order;
  // The atom of row r of the cell file, the order every atom file and export lists them in.
  std::size_t atom_of_row(std::size_t r) const { return order.empty() ? r : order[r]; }
};

}  // namespace tavex
