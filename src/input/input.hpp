#pragma once
#include "model/variables.hpp"

namespace tavex {

// Reads Input_TAVEX.input into the control values, echoes them and checks the mode.
void read_file_input(Variables& v);

// Reads and checks the facet family file, classifies every family, rewrites the
// file in mode 1 and expands the families into the plane set.
void read_input(Variables& v);

}  // namespace tavex
