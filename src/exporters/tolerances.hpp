#pragma once
// The exporters' tolerances, each with its reason.

namespace tavex {

// A plane whose polygon's area is below this fraction of the squared size of the solid (largest vertex
// distance from the origin) touches the solid in a point or an edge only: it carries no facet. The
// exact area of a true facet of a solid built from a few dozen planes is many orders above it; the
// area of a polygon whose vertices are collinear up to rounding is a few ulps of the size squared.
inline constexpr double kFacetAreaFraction = 1e-12;

}  // namespace tavex
