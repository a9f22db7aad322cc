#pragma once
// Every tolerance of TAVEX, in one place: its value, the quantity it compares and why it has that value.
//
// Lengths are relative to the size of the solid: a length tolerance is its value here times length_scale(), the
// decade of the largest |w| (areas: times its square). Scaling every w by a factor f then scales every
// tolerance with the solid (up to the step of the decade), so the vertices, edges, facets and the Euler check
// are the same at every scale, scaled. The decade rather than |w| itself: every input whose largest |w| lies in
// [1, 10) - the legacy program's own unit range, every example and recorded run - keeps exactly the tolerances
// it always had, so its result files keep every byte; and a decade moves the tolerances by whole decimal places,
// as the 5-decimal files move their precision relative to the solid. The margins below are wide enough to
// absorb the factor of up to 10 the step leaves.
// Pure numbers (determinants of integer normals, index tests, fractions) do not depend on the scale.
//
// The scaled values a plane set uses are worked out once, in a Tolerances value (at the end).
#include <cmath>

namespace tavex::tol {


// The unit of every length tolerance: 10^floor(log10(largest |w|)); 1 when no w is a positive finite number.
inline double length_scale(double largest_w) {
  if (!(largest_w > 0.0) || !std::isfinite(largest_w)) return 1.0;
  double k = std::floor(std::log10(largest_w));
  if (std::pow(10.0, k) > largest_w) k -= 1.0;  // log10 rounded up across a power of ten
  if (std::pow(10.0, k + 1.0) <= largest_w) k += 1.0;
  return std::pow(10.0, k);
}

// Three consistent tolerances decide which points of the vertex search are vertices, and on which planes:
//
// Inside test of the vertex search: a point is outside a plane when its coordinate along the last axis on which
// the normal is not 0 passes the plane's value on that axis by more than this (times the scale). It only has to
// let the meeting point of three planes, computed with rounding (a few ulps of the scale times the condition of
// the normals), count as inside the planes it lies on; it must stay far below any true feature of the solid, or a
// plane passing a hair outside a corner adds phantom corners (it used to be 1e-5, which did).
inline constexpr double kAxisSlack = 1e-9;
// Vertex merge: inside points strictly closer than this (Euclidean distance, times the scale) to the first
// point of a group are one vertex. Above the spread of the rounded meeting points of the planes through one
// corner and above the inside slack (a point accepted by the slack lies within it of its corner), far below the
// 5 decimals that out.vertices.dat keeps: distinct corners are never merged merely because they are near (it
// used to be 1e-3, which joined the corners of thin facets and gave their planes false edges).
inline constexpr double kVertexMerge = 1e-7;
// Two points further apart than this along x (times the scale) are surely not closer than kVertexMerge (the
// rounded distance is never below |dx| by more than an ulp): a shortcut of the merge, not a tolerance of its own.
inline constexpr double kSurelyApartX = 2e-7;
// Copies: a plane parallel to an earlier one (same direction and letter) is a copy when the inside test of each
// passes a point of the other (the test's own predicate, slack and rounding included): the search could not tell
// their corners apart (prepare_planes). Exact repeats are the case of distance 0.

// With a lattice's real unit normals (--lattice) both slacks are measured along the normal: a point is outside
// when its signed distance passes the plane by more than the slack (times the scale).
// Inside test of the atom filling: the same test with the legacy slack (times the scale). A lattice point within
// it of a facet is kept, as the legacy program keeps it; it decides no vertex.
inline constexpr double kAtomSlack = 1e-5;

// Facet threshold: one value used with two comparisons, `>` for the facet count and `>=` for the volume; both
// are fixed rules of the legacy result files (times the square of the scale):
// a plane whose polygon area, measured on the vertices as computed, is strictly above it counts as a facet (F of
// the Euler check) and lists its barycentre (areas_compute). The count does not use the 5-decimal vertices, so
// it keeps its meaning on solids whose vertices the files print with few or no digits ...
inline constexpr double kFacetAreaCount = 1e-6;
// ... while the volume carries a pyramid for a plane whose printed |area| (5-decimal vertices, as the legacy
// measures are computed) is at least it (volumes_compute: >= 1e-6). An area of exactly 1e-6 thus has a pyramid
// but is not counted.
inline constexpr double kFacetAreaVolume = 1e-6;

// Three planes meet in one point when the determinant of their normals (integer Miller indices) is at least
// this in magnitude. Integer normals give an integer determinant, so any value in (0, 1) separates the
// singular triples exactly; the legacy inverse's 1e-4 is kept. The same bound checks A A^-1 against I.
inline constexpr double kSingularDeterminant = 1e-4;
inline constexpr double kInverseCheck = 1e-4;

// 2 x 2 systems of integer normal components (a point on the line where two planes meet): singular below this
// |det| (integers: any value in (0, 1) would do).
inline constexpr double kSingular2x2 = 1e-10;

// Facet file: indices whose norm is below this are all zero (integers: any value in (0, 1) would do).
inline constexpr double kZeroIndices = 0.001;
// The b marker needs a normal with an in-plane part: sqrt(h^2 + k^2) below this means (0 0 l).
inline constexpr double kZeroInPlane = 0.0001;

// Two opposite planes closer than this (times the scale) cut a slab the vertex search cannot resolve: the inside
// slack and the vertex merge are within two decades of it.
inline constexpr double kThinnest = 1e-5;

// Atom filling: the ball about the origin inside every plane is shrunk by this fraction, so that the rounding
// of |p|^2 and of w |n| / |n| cannot carry a point of the ball onto a plane (a shortcut of the inside test that
// must never change its verdict).
inline constexpr double kInnerBallShrink = 1e-9;

// The output-sensitive vertex search (--no-scratch). None of these decides what is written: every record is
// still the triple search's own intersection point and passed its own inside test; they only decide which
// triples are tried.
// The inside test accepts a point beyond a plane by kAxisSlack along one axis, at most that across the plane.
// The solid is cut with every plane moved out by more than that, so every accepted point lies inside the cut
// solid with room to spare for rounding; the rounding of the cut itself grows with the bounding box.
inline constexpr double kSearchRelaxAbsolute = 2e-5;
inline constexpr double kSearchRelaxRelative = 1e-10;
// Within this many relaxations of a vertex of the cut solid a plane is a candidate for that vertex's triples.
// A point accepted by the inside test lies on three planes that all pass within 2 relaxations of one vertex of
// the cut solid (the one minimising the sum of their distances); the rest is room for the rounding of the cut
// at ill-conditioned corners.
inline constexpr double kSearchNearFactor = 50.0;
// A point of the cut is on the cutting plane when closer than this times the box size: the rounding of a few
// dot products on coordinates of that size.
inline constexpr double kSearchCutRelative = 1e-12;
// Normal components up to this size keep every 3 x 3 determinant an exact integer and the 3 x 3 inverse free of
// its accuracy check, so a triple is degenerate exactly when its normals are linearly dependent; larger normals
// go through the full triple search.
inline constexpr int kSearchLargestComponent = 1000;


// Atom sites: two lattice distances or two projections on a normal are the same when they differ by less than
// this fraction of the lattice's longest translation vector. The values come from sums of a few products of
// numbers of that size, so rounding leaves them about 1e-15 of it apart; the closest distinct values the site
// analysis must tell apart (neighbour shells, layers of Miller planes with indices up to a few hundred) are more
// than 1e-4 of it apart. 1e-9 sits far from both.
inline constexpr double kLatticeRelative = 1e-9;

// Sizing by atom count: the bisection on the size factor stops when the bracket is narrower than this fraction
// of the factor: the factors at which a lattice point crosses a plane of a particle of up to 10^9 atoms are
// spaced by more than 1e-9 of the factor, so the bracket then holds a single step of the count.
inline constexpr double kFactorRelative = 1e-13;

// Crystal cells: a group fits a lattice when R^T g R = g to this fraction of the largest g_ii: cell parameters
// are typed with about six significant digits, and a mismatch beyond that is a different cell.
inline constexpr double kMetric = 1e-6;

// A cell closes when det g / (a b c)^2 = 1 - cos^2 alpha - cos^2 beta - cos^2 gamma
// + 2 cos alpha cos beta cos gamma exceeds this: below it the cell's volume is under 1e-6 of
// a b c and the reciprocal vectors (normals) lose their digits.
inline constexpr double kCellVolume2 = 1e-12;

// A cell's reciprocal vectors are its inverse when a_i . b_j is within this of delta_ij: a well-shaped cell gives a
// few ulps, a cell at the kCellVolume2 limit about 1e-10. Beyond it the normals, on which every inside decision is
// made, have lost their digits.
inline constexpr double kCellInverse = 1e-9;

// Three unit normals (a cell's) meet in one point when their determinant is at least this: a triple of one zone
// gives a few ulps, a triple of a nearly flat cell's normals legitimately 1e-6 and less.
inline constexpr double kSingularUnitNormals = 1e-12;

// Exports: a plane whose polygon's area is below this fraction of the squared size of the solid (largest vertex
// distance from the origin) touches the solid in a point or an edge only: it carries no facet. The exact area
// of a true facet of a solid built from a few dozen planes is many orders above it; the area of a polygon whose
// vertices are collinear up to rounding is a few ulps of the size squared.
inline constexpr double kFacetAreaFraction = 1e-12;

// Twinned particles: two segments' atoms closer than this fraction of the lattice constant are one atom. The atoms of
// a shared twin plane come from the lattices of two segments and agree to a few ulps of the particle's size; distinct
// atoms stay more than 0.9 nearest-neighbour distances apart under the segments' strain.
inline constexpr double kTwinAtomMerge = 1e-6;
// A surface edge of a twinned particle is flat (two segments' faces in one plane, the twin plane's trace between
// them) when the sine of the angle between its two faces' normals is below this: the same plane computed in two
// segments differs by rounding only, and true edges turn by degrees.
inline constexpr double kFlatEdge = 1e-9;

}  // namespace tavex::tol

namespace tavex {

// The tolerances of one plane set, scaled once by the size of its solid (tol::length_scale of the largest |w|):
// lengths in the unit of w, areas in its square.
struct Tolerances {
  double scale = 1.0;              // the decade of the largest |w|
  double axis_slack = tol::kAxisSlack;              // inside test of the vertex search
  double vertex_merge = tol::kVertexMerge;          // inside points closer than this are one vertex
  double surely_apart_x = tol::kSurelyApartX;       // shortcut of the merge
  double atom_slack = tol::kAtomSlack;              // inside test of the atom filling
  double facet_area_volume = tol::kFacetAreaVolume; // a plane's pyramid counts from this area on (>=)

  // The tolerances of a solid whose largest |w| is `largest_w`.
  static Tolerances for_largest_w(double largest_w) {
    const double s = tol::length_scale(largest_w);
    Tolerances t;
    t.scale = s;
    t.axis_slack = tol::kAxisSlack * s;
    t.vertex_merge = tol::kVertexMerge * s;
    t.surely_apart_x = tol::kSurelyApartX * s;
    t.atom_slack = tol::kAtomSlack * s;
    t.facet_area_volume = tol::kFacetAreaVolume * s * s;
    return t;
  }
};

}  // namespace tavex
