#pragma once
// The triple search's inside records without writing its scratch files: the
// full search split by first plane over threads, and an output-sensitive
// search that only tries the triples of planes passing near a vertex.
#include <functional>
#include <vector>

#include "io/out_file.hpp"
#include "vertices/vertices.hpp"

namespace tavex {

struct InsideSearch {
  // The records in the triple search's order (i, then j, then k).
  std::vector<VertexRecord> records;
  // inside_calls[i]: the triples (i, j, k), i < j < k, whose normals are
  // independent: the inside tests the triple search makes with first plane i
  // (the progress line after plane i prints the running sum).
  std::vector<long long> inside_calls;
};

// Whether the output-sensitive search gives exactly the full search's result
// for these planes: every normal non-zero with components of magnitude at most
// tol::kSearchLargestComponent, every value finite.
bool output_sensitive_applies(const PlaneSet& planes);

// inside_calls of InsideSearch without intersecting: per first plane the
// number of pairs j < k after it with det(n_i, n_j, n_k) != 0, from the
// classes of the directions n_i x n_j. O(M^2) integer work, split over
// `threads`. Requires output_sensitive_applies (else the counts of exact
// integer determinants, which the search's rounded ones may not match).
std::vector<long long> inside_test_counts(const PlaneSet& planes, unsigned threads);

// The size of the cut of relaxed_solid_vertices: the half-width of the box
// (holds every triple's point), how far each plane is moved out, and the
// distance within which a corner counts as on a cutting plane.
struct CutScale {
  double box = 0.0;
  double relax = 0.0;
  double on_plane = 0.0;
};
CutScale cut_scale(const PlaneSet& planes);

// The kept side of plane `i`'s (0-based) inside test as u . x <= d, u a unit vector,
// the plane moved out by `relax` (an S plane keeps n . x <= prod, a B plane
// n . x >= prod). d - u . x is the distance inside.
struct KeptSide {
  std::array<double, 3> u{};
  double d = 0.0;
};
KeptSide kept_side(const PlaneSet& planes, int i, double relax);

// The vertices of the solid cut out of a bounding box by every half-space of
// the inside test moved outwards by the relaxation of tol::kSearchRelax* (box
// corners included when the solid is open). Empty when even the relaxed solid
// is empty. Each vertex once per face through it (not merged), sorted.
std::vector<std::array<double, 3>> relaxed_solid_vertices(const PlaneSet& planes);

// The full triple search in memory: every triple, split by first plane over
// `threads`, the same result for any thread count.
InsideSearch triple_search_records(const PlaneSet& planes, unsigned threads);

// The same result as triple_search_records, trying only the triples of planes
// near a vertex of the relaxed solid: time grows with the output, plus the
// O(M^2) of inside_test_counts. Falls back to the full search when
// output_sensitive_applies is false.
InsideSearch inside_records(const PlaneSet& planes, unsigned threads);

// The triple search as the run does it, split by first plane: every
// intersecting triple's record goes to `in` (accepted) or `out` (rejected) in
// triple order, formatted in parallel chunks and written in order, so the bytes
// do not depend on `threads`. After plane i (0-based), progress(i, running
// count of inside tests) is called on the caller's thread. When `records` is not null
// the inside records are also appended to it. Returns the inside record count.
long long triple_search_split(const PlaneSet& planes, unsigned threads, OutFile& in, OutFile& out,
                              const std::function<void(int, long long)>& progress,
                              std::vector<VertexRecord>* records = nullptr);

}  // namespace tavex
