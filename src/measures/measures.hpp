#pragma once
#include "model/variables.hpp"

namespace tavex {

// Pyramid volumes, vol_tot, beta per plane and per family, and their files.
void volumes_compute(Variables& v);

// Height over the first base facet divided by the root of its area: out.AR.dat.
void aspect_ratio(Variables& v);

}  // namespace tavex
