#pragma once
// The pieces of the output-sensitive vertex search, shared by its files and its tests.
#include <array>
#include <vector>

#include "tavex/search.hpp"

namespace tavex {

// Whether the output-sensitive search gives exactly the full search's result for these planes: every normal
// non-zero with components of magnitude at most tol::kSearchLargestComponent, every value finite.
bool output_sensitive_applies(const PlaneSet& planes);

// inside_calls of InsideSearch without intersecting: per first plane the number of pairs j < k after it with
// det(n_i, n_j, n_k) != 0, from the classes of the directions n_i x n_j. O(M^2) integer work, split over
// `threads`. Requires output_sensitive_applies (else the counts of exact integer determinants, which the
// search's rounded ones may not match).
std::vector<long long> inside_test_counts(const PlaneSet& planes, unsigned threads);

// The size of the cut of relaxed_solid_vertices: the half-width of the box (holds every triple's point), how far
// each plane is moved out, and the distance within which a corner counts as on a cutting plane.
struct CutScale {
  double box = 0.0;
  double relax = 0.0;
  double on_plane = 0.0;
};
CutScale cut_scale(const PlaneSet& planes);

// The kept side of plane `i`'s (0-based) inside test as u . x <= d, u a unit vector, the plane moved out by
// `relax` (an S plane keeps n . x <= prod, a B plane n . x >= prod). d - u . x is the distance inside.
struct KeptSide {
  Vec3 u{};
  double d = 0.0;
};
KeptSide kept_side(const PlaneSet& planes, int i, double relax);

// The vertices of the solid cut out of a bounding box by every half-space of the inside test moved outwards by
// the relaxation of tol::kSearchRelax* (box corners included when the solid is open). Empty when even the
// relaxed solid is empty. Each vertex once (corners closer than the cut resolves may both be there), in no
// particular order. Safe on many threads at once (each keeps its own work arrays between calls).
std::vector<Vec3> relaxed_solid_vertices(const PlaneSet& planes);

}  // namespace tavex
