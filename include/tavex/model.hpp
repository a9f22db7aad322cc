#pragma once
// Everything one construction computes, part by part, in the order the steps produce it:
//   inputs   <- the caller (settle_family, classify_family for each family)
//   size     <- scale_to_atom_count (a size by atom count: it scales inputs.families' w first)
//   planes   <- expand_families, prepare_planes
//   poly     <- triple_search_records / inside_records, then build_polyhedron
//   legacy   <- legacy_measures
//   exact    <- exact_measures
//   atoms    <- cell_ranges, fill_atoms
//   sites    <- atom_sites (when asked for)
// Each part is computed from the parts before it only.
#include "tavex/atoms.hpp"
#include "tavex/inputs.hpp"
#include "tavex/measures.hpp"
#include "tavex/planes.hpp"
#include "tavex/polyhedron.hpp"
#include "tavex/sites.hpp"

namespace tavex {

struct Model {
  Inputs inputs;
  SizeByAtoms size;
  Planes planes;
  Polyhedron poly;
  LegacyMeasures legacy;
  ExactMeasures exact;
  Atoms atoms;
  Sites sites;
};

}  // namespace tavex
