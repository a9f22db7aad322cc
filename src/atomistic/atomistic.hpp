#pragma once
#include "model/variables.hpp"

namespace tavex {

// Fills the solid with lattice atoms when l_do_atomistic is not 0, and writes the
// point files, the gnuplot script and the cell file.
void atomistic(Variables& v);

}  // namespace tavex
