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
// The lattice is filling_lattice's (kind 5 reads c from standard_input unless given_c is not 0) unless `lattice`
// hands one made earlier. The planes are tested with their normals (planes.cartesian). threads: the filling is
// split by rows of cells over that many threads, the same bytes and atoms for any count. Without `scratch`
// temp.all-atoms.xyz is not written. Errors: Stop (exit 1) on lattice_const not a positive finite number, an
// unknown lattice kind or c = 0; FileError (exit 2) when c cannot be read or a file cannot be written.
Atoms atomistic(const Control& control, const Planes& planes, const Solid& solid, const OutputDir& dir,
                OutFile& console, std::FILE* standard_input, const Lattice* lattice = nullptr, double given_c = 0.0,
                unsigned threads = 1, bool scratch = true);

// The lattice of the filling: lattice_const checked (a positive finite number, else its message on `console`
// and Stop), then primitive_vectors of control.lattice_kind (kind 5 takes given_c when it is not 0, else asks
// for c and reads it).
Lattice filling_lattice(const Control& control, OutFile& console, std::FILE* standard_input, double given_c = 0.0);

// The number of atoms the filling would put inside: the same lattice points tried (cell_ranges of
// solid.vertices) and the same inside test over `planes`, without any file. a: the lattice constant.
long long count_inside(const Planes& planes, const Solid& solid, const Lattice& lat, int type_lattice, double a);

// The translation vectors and the basis of lattice kind type_lattice (1 sc, 2 bcc, 3 fcc, 4 diamond,
// 5 simple hexagonal) with constant a. Kind 5 takes c = given_c when it is not 0, else asks for c on `console`
// and reads it from standard_input.
// Errors: Stop on any other kind or c = 0 (message on `console`); FileError when c is not a finite real.
Lattice primitive_vectors(int type_lattice, double a, OutFile& console, std::FILE* standard_input,
                          double given_c = 0.0);

}  // namespace tavex
