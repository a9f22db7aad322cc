/*
 * Makes the filling take its edge from --lattice instead of the control file, and returns c for
 * kind 5 or 0.0 where no separate c applies.
 */
#include "crystal/crystal.hpp"
#include "textio/free_format.hpp"

namespace tavex {

double fill_from_cell(const CrystalLattice& lat, Control& control, OutFile& console) {
  // Checked first, so a mismatch throws before control is changed.
  check_filling_lattice(lat, control);
  if (control.do_atomistic == 0) return 0.0;
  control.lattice_constant = lat.a;
  if (control.lattice_kind == 5) {
    free_line(console, "-----> --lattice: a = ", lat.a, " and c = ", lat.c, " from the lattice (lattice_const not used)");
    return lat.c;
  }
  free_line(console, "-----> --lattice: a = ", lat.a, " from the lattice (lattice_const not used)");
  return 0.0;
}

}  // namespace tavex
