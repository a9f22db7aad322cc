#pragma once
// Every tolerance of the run, in one place: its value, the quantity it compares and why it has that value.
// All are absolute, in the unit of w (lengths), its square (areas) or pure numbers (determinants); the values
// are the ones the legacy program uses, and the result files' bytes depend on them.
namespace tavex::tol {

// Inside test (vertex search and atom filling): a point is outside a plane when its coordinate along the last
// axis on which the normal is not 0 passes the plane's value on that axis by more than this. Lets the meeting
// point of three planes, computed with rounding, count as inside the planes it lies on.
inline constexpr double kAxisSlack = 1e-5;
// The same test with a lattice's real unit normals (--lattice): outside when the signed distance along the normal
// passes the plane by more than this (length). The legacy slack's value, measured along the normal, which is what
// it is along an axis normal (1 0 0).
inline constexpr double kNormalSlack = 1e-5;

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

}  // namespace tavex::tol
