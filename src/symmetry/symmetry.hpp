#pragma once
// The symmetry images of the facet families.
#include "model/inputs.hpp"
#include "model/planes.hpp"
#include "textio/out_file.hpp"
#include "textio/output_dir.hpp"

namespace tavex {

// Classifies family f, on line linea + 1 of the facet file, by its code and index pattern: sets f.rule and
// f.plane_count. A family among the leading base families (leading_base) adds its planes to base_planes, which
// is printed on `console` for an (n n l) family.
// Errors: Stop (exit 1) on a code other than 1, 2, 4, 0, -1 (its message on `console`).
void multiplicity(Family& f, int linea, bool leading_base, int& base_planes, OutFile& console);

// Expands the families into the plane set, family by family in file order, each family's planes in the order
// of its rule (the first is the family's normal as read), an S family under --point-group by the group's orbit
// (inputs.crystal); fills hkl, w, type and family of every plane (the derived fields are prepare_planes').
// Nothing is written.
Planes expand_families(const Inputs& inputs);

// expand_families, then out.normals-multiplicity.txt and its console lines.
Planes sistema_multiplicity(const Inputs& inputs, const OutputDir& dir, OutFile& console);

}  // namespace tavex
