#pragma once
// Every tolerance of the run, in one place: its value, the quantity it compares and why it has that value.
// All are absolute, in the unit of w (lengths), its square (areas) or pure numbers (determinants); the values
// are the ones the legacy program uses, and the result files' bytes depend on them.
namespace tavex::tol {

// Inside test (vertex search and atom filling): a point is outside a plane when its coordinate along the last
// axis on which the normal is not 0 passes the plane's value on that axis by more than this. Lets the meeting
// point of three planes, computed with rounding, count as inside the planes it lies on.
inline constexpr double kAxisSlack = 1e-5;

// Vertex merge: inside points strictly closer than this (Euclidean distance) to the first point of a group are
// the same vertex. Far below the 5 decimals that out.vertices.dat keeps of a vertex, far above the rounding of a
// meeting point; it decides the vertex count and so the Euler check.
inline constexpr double kVertexMerge = 1e-3;
// Two points further apart than this along x are surely not closer than kVertexMerge (the rounded distance is
// never below |dx| by more than an ulp): a shortcut of the merge, not a tolerance of its own.
inline constexpr double kSurelyApartX = 2e-3;

// Facet threshold, one value used with two comparisons, both as the program's specification has them:
// a plane whose polygon area is strictly above it counts as a facet (F of the Euler check) and lists its
// barycentre (areas_compute: area > 1e-6) ...
inline constexpr double kFacetAreaCount = 1e-6;
// ... while the volume carries a pyramid for a plane whose |area| is at least it (volumes_compute: >= 1e-6).
// An area of exactly 1e-6 thus has a pyramid but is not counted.
inline constexpr double kFacetAreaVolume = 1e-6;

// Three planes meet in one point when the determinant of their normals (integer Miller indices) is at least
// this in magnitude. Integer normals give an integer determinant, so any value in (0, 1) separates the
// singular triples exactly; the legacy inverse's 1e-4 is kept. The same bound checks A A^-1 against I.
inline constexpr double kSingularDeterminant = 1e-4;
inline constexpr double kInverseCheck = 1e-4;

// 2 x 2 systems (a point on the line where two planes meet): singular below this |det|.
inline constexpr double kSingular2x2 = 1e-10;

// Facet file: indices whose norm is below this are all zero (integers: any value in (0, 1) would do).
inline constexpr double kZeroIndices = 0.001;
// The b marker needs a normal with an in-plane part: sqrt(h^2 + k^2) below this means (0 0 l).
inline constexpr double kZeroInPlane = 0.0001;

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

}  // namespace tavex::tol
