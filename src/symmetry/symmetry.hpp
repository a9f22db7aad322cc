#pragma once
#include "model/variables.hpp"

namespace tavex {

// Classifies family `linea` (1-based) by its code and index pattern: sets
// codice, gruppi and num_base, advances num. May stop the run on a bad code.
void multiplicity(Variables& v, int linea, int& num, int num_base_letto);

// Expands the families into the plane set (normali, esup, prod, type_surf),
// releases the per-family arrays except gruppi, writes out.normals-multiplicity.txt.
void sistema_multiplicity(Variables& v, int num_letti, int num);

}  // namespace tavex
