#pragma once
// The legacy measures of the solid: volume, shape factors and aspect ratio.
#include "model/inputs.hpp"
#include "model/measures.hpp"
#include "model/planes.hpp"
#include "model/solid.hpp"
#include "textio/out_file.hpp"
#include "textio/output_dir.hpp"

namespace tavex {

// The volume as the sum over the planes of the pyramids from the mean of the vertices (solid.vertices, 5-decimal
// values) onto each facet (area at least the facet threshold), and beta = area / V^(2/3) per plane and per family
// (sum over the family's planes, which follow those of the family before it). Returns centre, pyramid_volumes
// (M), volume (unit of w cubed), beta_planes (M) and beta_families (N); the rest of Measures is aspect_ratio's.
// Writes out.volume.dat, out.beta_facets.dat, out.groups.dat (plane count per family) and out.beta_groups.dat,
// and their console lines. With no vertex the centre is NaN (0/0).
Measures volumes_compute(const Inputs& inputs, const Planes& planes, const Solid& solid, const OutputDir& dir,
                         OutFile& console);

// Height over the first base facet divided by the square root of its area: sets measures.base_area,
// has_base and aspect_ratio (Infinity, or NaN with a height of 0, without a base). Writes out.AR.dat and the
// console block.
void aspect_ratio(const Planes& planes, const Solid& solid, const OutputDir& dir, OutFile& console,
                  Measures& measures);

}  // namespace tavex
