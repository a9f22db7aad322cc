#pragma once
// The tolerances of the output-sensitive vertex search. None of them decides
// what is written: every record is still the triple search's own intersection
// point and passed its own inside test. They only decide which triples are tried.
#include <cstddef>

namespace tavex::search_tolerances {

// The inside test accepts a point beyond a plane by 1e-5 along one axis, at
// most 1e-5 across the plane. The solid is cut with every plane moved out by
// more than that, so every accepted point lies inside the cut solid with room
// to spare for rounding.
inline constexpr double kRelaxAbsolute = 2e-5;
// Rounding of the cut itself grows with the size of the bounding box.
inline constexpr double kRelaxRelative = 1e-10;

// Within this distance (in units of the relaxation) of a vertex of the cut
// solid a plane is a candidate for that vertex's triples. A point accepted by
// the inside test lies on three planes that all pass within 2 relaxations of one
// vertex of the cut solid (the vertex minimising the sum of their distances);
// the rest is room for the rounding of the cut at ill-conditioned corners.
inline constexpr double kNearFactor = 50.0;

// A point of the cut is on the cutting plane when closer than this times the
// box size: the rounding of a few dot products on coordinates of that size.
inline constexpr double kCutRelative = 1e-12;

// Normal components up to this size keep every 3 x 3 determinant an exact
// integer and the 3 x 3 inverse free of its accuracy check (inverse_3x3), so a
// triple is degenerate exactly when its normals are linearly dependent; larger
// normals go through the full triple search.
inline constexpr int kLargestComponent = 1000;

}  // namespace tavex::search_tolerances
