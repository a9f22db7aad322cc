#pragma once
#include <array>

#include "model/variables.hpp"

namespace tavex {

using Vec3 = std::array<double, 3>;

// Fills the solid with lattice atoms when l_do_atomistic is not 0, and writes the
// point files, the gnuplot script and the cell file.
void atomistic(Variables& v);

// The translation vectors and the basis of lattice kind type_lattice with constant
// a; reserves and fills posizbase (K x 3). Kind 5 asks for c on standard input.
// Any other kind stops the run.
void primitive_vectors(Variables& v, int type_lattice, double a, Vec3& vet_prim1, Vec3& vet_prim2,
                       Vec3& vet_prim3, int& num_basi_cella);

// Half-space test of a lattice point against every plane; counts nothing.
bool point_inside_atomistic(const Variables& v, const Vec3& punto);

}  // namespace tavex
