#pragma once
// Everything one construction computes, part by part, in the order the steps produce it:
//   inputs   <- the caller (settle_family, classify_family for each family)
//   interface <- place_interface (a base facet placed by an interface energy: it sets that family's w)
//   size     <- scale_to_atom_count or scale_to_measure (a size: it scales inputs.families' w first)
//   planes   <- expand_families, prepare_planes
//   poly     <- triple_search_records / inside_records, then build_polyhedron
//   legacy   <- legacy_measures
//   exact    <- exact_measures
//   open     <- open_direction (when the polyhedron is not closed)
//   energies <- surface_energies (when the caller reads the facet values as energies)
//   atoms    <- cell_ranges, fill_atoms
//   sites    <- atom_sites (when asked for)
// Each part is computed from the parts before it only.
#include "tavex/atoms.hpp"
#include "tavex/energies.hpp"
#include "tavex/inputs.hpp"
#include "tavex/interface.hpp"
#include "tavex/measures.hpp"
#include "tavex/open_direction.hpp"
#include "tavex/planes.hpp"
#include "tavex/polyhedron.hpp"
#include "tavex/sites.hpp"

namespace tavex {

struct Model {
  Inputs inputs;
  InterfacePlacement interface;
  SizeByAtoms size;
  Planes planes;
  Polyhedron poly;
  LegacyMeasures legacy;
  ExactMeasures exact;
  OpenDirection open;
  SurfaceEnergies energies;  // unit none: the values are not read as energies
  Atoms atoms;
  Sites sites;
};

}  // namespace tavex
