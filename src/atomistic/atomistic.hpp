#pragma once
// The atomistic filling: lattice points of a chosen lattice inside the solid.
#include <array>
#include <cstdio>
#include <vector>

#include "model/atoms.hpp"
#include "model/crystal.hpp"
#include "model/inputs.hpp"
#include "model/planes.hpp"
#include "model/solid.hpp"
#include "textio/out_file.hpp"
#include "textio/output_dir.hpp"

namespace tavex {

using Vec3 = std::array<double, 3>;

// The translation vectors and the basis of a lattice, in the unit of the lattice constant's length.
struct Lattice {
  Vec3 vet_prim1{}, vet_prim2{}, vet_prim3{};
  std::vector<Vec3> basis;  // posizbase: K basis positions
  double c = 0.0;           // kind 5: the vertical displacement read on standard input (0 otherwise)
};

// Fills the solid with lattice atoms when control.do_atomistic is not 0 (else prints that it is not asked and
// returns an Atoms with filled = false). Every lattice point whose cell can reach the bounding box of
// solid.vertices is tried against every plane (planes.planes, the inside test with the axis slack).
// Writes temp.all-atoms.xyz (every point tried), out.atomistic-inside-gnuplot.xyz (the inside ones),
// out.atomistic-plot.plt and out.atomistic-cell.cls (the inside atoms, by falling z when control.sort_atoms).
// Kind 5 reads c from standard_input. With `lattice` (--lattice, its kind checked by check_filling_lattice) a comes
// from the lattice instead of lattice_const, and kind 5's c too (nothing is read). The planes are tested with
// their normals (planes.cartesian). Errors: Stop (exit 1) on lattice_const not a positive finite number, an
// unknown lattice kind or c = 0; FileError (exit 2) when c cannot be read or a file cannot be written.
Atoms atomistic(const Control& control, const Planes& planes, const Solid& solid, const OutputDir& dir,
                OutFile& console, std::FILE* standard_input, const CrystalLattice* lattice = nullptr);

// The translation vectors and the basis of lattice kind type_lattice (1 sc, 2 bcc, 3 fcc, 4 diamond,
// 5 simple hexagonal) with constant a. Kind 5 takes c = given_c when it is not 0, else asks for c on `console`
// and reads it from standard_input.
// Errors: Stop on any other kind or c = 0 (message on `console`); FileError when c is not a finite real.
Lattice primitive_vectors(int type_lattice, double a, OutFile& console, std::FILE* standard_input,
                          double given_c = 0.0);

}  // namespace tavex
