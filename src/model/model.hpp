#pragma once
// Everything a run computes, part by part, in the order the stages produce it:
//   inputs   <- read_file_input (control file), read_input (facet families)
//   planes   <- sistema_multiplicity (expansion), prepare_planes (norms, base, copies)
//   solid    <- crea_elenco_vertici (vertices), determine_edges (edges), areas_compute (facets)
//   measures <- volumes_compute, aspect_ratio
//   size     <- scale_to_atom_count (--atoms; before the expansion, it scales inputs.families' w)
//   atoms    <- atomistic
//   sites    <- atom_sites (when an option asks for them)
// Each stage reads earlier parts only; exporters read the finished model.
#include "model/atoms.hpp"
#include "model/inputs.hpp"
#include "model/measures.hpp"
#include "model/planes.hpp"
#include "model/sites.hpp"
#include "model/solid.hpp"

namespace tavex {

struct Model {
  Inputs inputs;
  Planes planes;
  Solid solid;
  Measures measures;
  SizeByAtoms size;
  Atoms atoms;
  Sites sites;
};

}  // namespace tavex
