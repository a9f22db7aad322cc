#pragma once
// Coordination numbers, surface sites and the size of the filling by atom count.
#include <array>
#include <functional>
#include <vector>

#include "model/atoms.hpp"
#include "model/planes.hpp"
#include "model/sites.hpp"
#include "model/solid.hpp"

namespace tavex {

using Point3 = std::array<double, 3>;

// For every position, the number of other positions closer than `cutoff` (strictly), by a list of the
// occupied cells of edge `cutoff`: O(N log N) for sorting them, O(N) memory, for atoms of a lattice. positions: N points, any unit; cutoff in the same unit (0 or less:
// every count is 0). threads: how many threads count (0: every core); each count is computed the same way
// whatever the number of threads, so the result is the same. Returns N counts, in the order of `positions`.
// Errors: std::invalid_argument for a non-finite cutoff or position.
std::vector<int> neighbour_counts(const std::vector<Point3>& positions, double cutoff, unsigned threads = 1);

// The neighbour facts of a lattice given by three translation vectors and K basis positions (input unit):
// d1 and d2 are its two smallest distinct interatomic distances, cutoff = (d1 + d2) / 2, bulk_count the
// number of atoms closer than the cutoff to an atom (the smallest over the basis atoms). The vectors must
// be a reduced basis (nearly orthogonal, as those of the lattice kinds are): the distances are searched
// among the translations with coefficients up to 3. Errors: std::invalid_argument for an empty basis or
// vectors that span no volume.
struct LatticeFacts {
  double d1 = 0.0, d2 = 0.0, cutoff = 0.0;
  int bulk_count = 0;
};
LatticeFacts lattice_facts(const std::array<Point3, 3>& vectors, const std::vector<Point3>& basis);

// The layer spacing of the lattice along `normal` (unit length): the smallest positive gap between distinct
// projections on it of the lattice points (translations plus basis), input unit. The projections of the
// translations are g Z with g the real gcd of the projections of the three vectors (Euclid's algorithm; fmod
// is exact, so only the rounding of the three projections enters); the basis adds its offsets modulo g.
// Values closer than tolerance::kLatticeRelative of the longest vector are one layer. For a normal along
// which the lattice has no layers (irrational), the projections are dense and the spacing comes out near that
// tolerance: only the outermost atoms count as that plane's layer. Errors: std::invalid_argument as above.
double layer_spacing(const std::array<Point3, 3>& vectors, const std::vector<Point3>& basis, const Point3& normal);

// A plane that carries a facet, as the site test sees it.
struct SitePlane {
  Point3 outward{};      // unit outward normal: unit for an 'S' plane, -unit for a 'B' plane
  double spacing = 0.0;  // layer spacing of the lattice along it, input unit
  int family = 0;        // 0-based family index
};

// Sorts the atoms into sites. positions: N atoms; cn: their neighbour counts (N); bulk_count: that of the
// lattice; planes: those carrying a facet; families: the number of families (by_family's length); base:
// index into `planes` of the base facet, or -1. An atom is a surface atom when cn < bulk_count; a surface
// atom is on plane p when its projection on p.outward lies within half p.spacing of the largest projection of
// all atoms (the outermost layer). On one plane: facet (counted for that plane's family), two: edge, three or
// more: corner, none: other. With a base: interface = atoms (surface or not) in the base's outermost layer,
// perimeter = those also on another plane. Returns the filled Sites (the lattice distances left at 0).
// Errors: std::invalid_argument when cn and positions differ in length or a family index is out of range.
Sites classify_sites(const std::vector<Point3>& positions, const std::vector<int>& cn, int bulk_count,
                     const std::vector<SitePlane>& planes, int families, int base);

// The whole analysis on the model parts: the lattice facts of atoms.vectors/basis, the neighbour counts of
// atoms.positions, the planes of `planes` the run counts as facets (solid.facet_counted; a 'B' plane
// facing -unit; the first base plane, planes.base, gives the interface when it carries a facet), each with its
// layer spacing, and classify_sites. families: the number of facet families. Nothing is written.
Sites atom_sites(const Atoms& atoms, const Planes& planes, const Solid& solid, int families, unsigned threads = 1);

// The size factor for a target atom count. count(f): the number of atoms inside when every w is multiplied
// by f (f > 0; no files). Finds, by bracketing from f = 1 and bisecting, the factor whose count is closest to
// `target` (ties: the smaller count), as atomistic Wulff tools pick "the closest" cluster. Assumes count
// grows with f (it does when the origin is inside the solid; with a base off the origin it may dip by a few
// atoms, and the result is then the closest of the step where count crosses target). Cost: about
// 2 + log2(bracket) + log2(1 / tolerance::kFactorRelative) ~ 50 calls of count, each a filling without files.
// Errors: tavex::FileError (exit 2) when target < 1, target > max_count, or no factor up to 2^40 reaches
// target (the solid holds no lattice point at any size, or the count stops growing).
struct SizeByCount {
  double factor = 1.0;
  long long count = 0;
  int evaluations = 0;  // calls of count
};
inline constexpr long long kMaxAtomTarget = 2'000'000'000;  // the counts of the files are written as int
SizeByCount size_by_atom_count(const std::function<long long(double)>& count, long long target,
                               long long max_count = kMaxAtomTarget);

}  // namespace tavex
