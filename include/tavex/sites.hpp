#pragma once
// The sites of the atoms inside: coordination numbers, where each atom sits on the solid, and the size of the
// filling by atom count.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "tavex/atoms.hpp"
#include "tavex/planes.hpp"
#include "tavex/polyhedron.hpp"
#include "tavex/vec3.hpp"

namespace tavex {


// Where an atom sits: bulk (full coordination), on one facet, on an edge (two facet planes), on a corner
// (three or more), or at the surface but on no facet plane (a step, a kink).
enum class SiteKind : std::uint8_t { bulk = 0, facet = 1, edge = 2, corner = 3, other = 4 };
inline constexpr int kSiteKinds = 5;

// "bulk", "facet", "edge", "corner", "other".
inline std::string_view site_name(SiteKind kind) {
  constexpr std::string_view names[kSiteKinds] = {"bulk", "facet", "edge", "corner", "other"};
  return names[static_cast<int>(kind)];
}

// One basis atom's first neighbour shell in the perfect crystal: the distances within 5 % of its nearest one,
// and the gap that follows them.
struct ShellFacts {
  double nearest = 0.0;  // its nearest distance, input unit
  double shell = 0.0;    // the largest distance of the shell (at most 1.05 nearest)
  double next = 0.0;     // the first distance beyond the shell
  double cutoff = 0.0;   // (shell + next) / 2: its neighbours are closer than this
  int bulk_count = 0;    // atoms closer than the cutoff
  int species = 0;       // the basis atom's species
};

struct Sites {
  bool analysed = false;      // computed for this run (the filling on and an option asking for them)
  double d1 = 0.0, d2 = 0.0;  // first and second neighbour distances of the lattice, input unit
  double cutoff = 0.0;        // the neighbour cutoff ((d1 + d2) / 2 for the cubic kinds); the largest of the
                              // shells' when they differ
  int bulk_count = 0;         // neighbours of an atom of the infinite lattice; the smallest of the shells'
  std::vector<ShellFacts> shells;  // per basis atom of the lattice (its cutoff and bulk count are the atom's)
  std::vector<int> cn;        // per atom, in the order of Atoms::positions
  std::vector<SiteKind> kind;  // per atom
  long long count = 0;         // atoms inside
  long long surface = 0;       // atoms with cn below the bulk count of their basis atom
  std::array<long long, kSiteKinds> by_kind{};  // atoms per SiteKind, indexed by its value
  std::vector<long long> by_family;    // facet atoms per family (Inputs::families order)
  std::vector<long long> cn_histogram;  // atoms with cn = k at [k], k = 0 .. max(bulk_count, largest cn)
  // Per species (one entry for the legacy kinds): its atoms, those at the surface, its bulk count (the smallest
  // of its basis atoms').
  std::vector<long long> species_count, species_surface;
  std::vector<int> species_bulk;
  bool supported = false;  // a base plane carries a facet
  long long interface = 0;  // atoms in the outermost layer along the base's outward normal
  long long perimeter = 0;  // interface atoms also on another facet plane
  double dispersion() const { return count > 0 ? static_cast<double>(surface) / static_cast<double>(count) : 0.0; }
};

// For every position, the number of other positions closer than `cutoff` (strictly), by a list of the
// occupied cells of edge `cutoff`: O(N log N) for sorting them, O(N) memory, for atoms of a lattice. positions: N points, any unit; cutoff in the same unit (0 or less:
// every count is 0). threads: how many threads count (0: every core); each count is computed the same way
// whatever the number of threads, so the result is the same. Returns N counts, in the order of `positions`.
// Errors: std::invalid_argument for a non-finite cutoff or position.
std::vector<int> neighbour_counts(const std::vector<Vec3>& positions, double cutoff, unsigned threads = 1);

// The same with a cutoff per class of atom: atom i counts the others closer than cutoffs[classes[i]] (cells of
// edge the largest cutoff). classes: N class indices into cutoffs (empty: every atom of class 0). Errors:
// std::invalid_argument for a cutoff that is not finite, a class out of range, classes of another length than
// positions, or a position that is not finite.
std::vector<int> neighbour_counts(const std::vector<Vec3>& positions, const std::vector<std::uint16_t>& classes,
                                  const std::vector<double>& cutoffs, unsigned threads = 1);

// The neighbour facts of a lattice given by three translation vectors and K basis positions (input unit):
// d1 and d2 are its two smallest distinct interatomic distances; shells[b] the first shell of basis atom b (the
// distances within 5 % of its nearest one, its cutoff midway in the gap that follows; for the cubic one-atom
// lattices (d1 + d2) / 2), with species[b] as its species (empty: all 0); cutoff the largest of the shells'
// cutoffs and bulk_count the smallest of their counts. Every atom within twice the shortest translation
// vector is searched, which holds the shell and the distance after it whatever the cell's shape. Distances
// within tol::kLatticeRelative of the longest vector are one. Errors: std::invalid_argument for an empty basis,
// vectors that span no volume, or species of another length than the basis.
struct LatticeFacts {
  double d1 = 0.0, d2 = 0.0, cutoff = 0.0;
  int bulk_count = 0;
  std::vector<ShellFacts> shells;
};
LatticeFacts lattice_facts(const std::array<Vec3, 3>& vectors, const std::vector<Vec3>& basis,
                           const std::vector<int>& species = {});

// The layer spacing of the lattice along `normal` (unit length): the smallest positive gap between distinct
// projections on it of the lattice points (translations plus basis), input unit. The projections of the
// translations are g Z with g the real gcd of the projections of the three vectors (Euclid's algorithm; fmod
// is exact, so only the rounding of the three projections enters); the basis adds its offsets modulo g.
// Values closer than tol::kLatticeRelative of the longest vector are one layer. For a normal along
// which the lattice has no layers (irrational), the projections are dense and the spacing comes out near that
// tolerance: only the outermost atoms count as that plane's layer. Errors: std::invalid_argument as above.
double layer_spacing(const std::array<Vec3, 3>& vectors, const std::vector<Vec3>& basis, const Vec3& normal);

// A plane that carries a facet, as the site test sees it.
struct SitePlane {
  Vec3 outward{};      // unit outward normal: unit for an 'S' plane, -unit for a 'B' plane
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
Sites classify_sites(const std::vector<Vec3>& positions, const std::vector<int>& cn, int bulk_count,
                     const std::vector<SitePlane>& planes, int families, int base);

// The same for atoms of several classes: atom i is at the surface when cn[i] < bulk_counts[classes[i]] (classes
// empty: every atom of class 0). Errors: as above, and for classes of another length or out of range.
Sites classify_sites(const std::vector<Vec3>& positions, const std::vector<int>& cn,
                     const std::vector<std::uint16_t>& classes, const std::vector<int>& bulk_counts,
                     const std::vector<SitePlane>& planes, int families, int base);

// The whole analysis: the lattice facts of atoms.lattice, the neighbour counts of atoms.positions (each atom with
// the cutoff of its basis atom's shell when the shells differ), the planes of `planes` that carry a facet of `p`
// (a 'B' plane facing -unit; the first base plane, planes.base, gives the interface when it carries a facet),
// each with its layer spacing, classify_sites, and the counts per species. families: the number of families.
Sites atom_sites(const Atoms& atoms, const Planes& planes, const Polyhedron& p, int families, unsigned threads = 1);

// How an atom count is reached: the closest count (ties to the smaller), the smallest count at or above it, the
// largest at or below it (ASE's three rules).
enum class Rounding { closest, above, below };

// The size of the solid: the common factor every w was multiplied by, and what it reached. One of an atom count
// (--atoms N: target > 0), an equivalent-sphere diameter or a volume (above 0) was asked, or none (factor 1).
struct SizeByAtoms {
  long long target = 0;  // N; 0: not asked
  double factor = 1.0;   // the w of the run are the w read times this
  long long count = 0;   // atoms inside at that factor (also with a diameter or volume, when the filling ran)
  Rounding rounding = Rounding::closest;  // how N was reached
  double diameter = 0.0;  // the diameter 2 r_eff asked (unit of w); 0: not asked
  double volume = 0.0;    // the volume asked (unit of w cubed); 0: not asked
  double reached = 0.0;   // the diameter or volume of the solid at the factor (exact measures)
};

// The size factor for a target atom count. count(f): the number of atoms inside when every w is multiplied
// by f (f > 0; no files). Finds, by bracketing from f = 1 and bisecting, the step of the count that crosses
// `target` and picks by `rounding` the factor whose count is closest (ties: the smaller), the smallest count at or
// above target, or the largest at or below it. Assumes count
// grows with f (it does when the origin is inside the solid; with a base off the origin it may dip by a few
// atoms, and the result is then the closest of the step where count crosses target). Cost: about
// 2 + log2(bracket) + log2(1 / tol::kFactorRelative) ~ 50 calls of count, each a filling without files.
// Errors: UsageError when target < 1, target > max_count, or no factor up to 2^40 reaches target (the solid holds
// no lattice point at any size, or the count stops growing).
struct SizeByCount {
  double factor = 1.0;
  long long count = 0;
  int evaluations = 0;  // calls of count
};
inline constexpr long long kMaxAtomTarget = 2'000'000'000;  // the counts of the files are written as int
SizeByCount size_by_atom_count(const std::function<long long(double)>& count, long long target,
                               long long max_count = kMaxAtomTarget, Rounding rounding = Rounding::closest);
// The same search on a count that may stop early: count(f, cap) is the exact count when it is at most cap, and
// any number above cap otherwise. The search asks with cap = target where only the side of target matters, and
// exactly (cap = LLONG_MAX) for the first counts (the cube-root guess) and for a count it returns or weighs. The
// factor and count are those of the exact search; evaluations also counts the exact repeats.
SizeByCount size_by_capped_count(const std::function<long long(double, long long)>& count, long long target,
                                 long long max_count = kMaxAtomTarget, Rounding rounding = Rounding::closest);


// The common factor on every family's w whose filling holds the atom count `target` reaches by `rounding`,
// found by size_by_atom_count on counts of the filling alone (count_inside: the same points and inside test as
// the filling). The solid at factor 1 comes from the vertex search of `inputs` (on the normals of its cell, or
// the integer normals without one); at factor f its vertices are f times those. threads: 0 every core.
// Errors: those of size_by_atom_count.
SizeByAtoms scale_to_atom_count(const Inputs& inputs, const FillingLattice& lattice, long long target,
                                unsigned threads, Rounding rounding = Rounding::closest);

}  // namespace tavex
