#pragma once
// The sites of the atoms inside: coordination numbers and where each atom sits on the solid.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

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

struct Sites {
  bool analysed = false;      // computed for this run (the filling on and an option asking for them)
  double d1 = 0.0, d2 = 0.0;  // first and second neighbour distances of the lattice, input unit
  double cutoff = 0.0;        // (d1 + d2) / 2: neighbours are closer than this
  int bulk_count = 0;         // neighbours of an atom of the infinite lattice
  std::vector<int> cn;        // per atom, in the order of Atoms::positions
  std::vector<SiteKind> kind;  // per atom
  long long count = 0;         // atoms inside
  long long surface = 0;       // atoms with cn < bulk_count
  std::array<long long, kSiteKinds> by_kind{};  // atoms per SiteKind, indexed by its value
  std::vector<long long> by_family;    // facet atoms per family (Inputs::families order)
  std::vector<long long> cn_histogram;  // atoms with cn = k at [k], k = 0 .. max(bulk_count, largest cn)
  bool supported = false;  // a base plane carries a facet
  long long interface = 0;  // atoms in the outermost layer along the base's outward normal
  long long perimeter = 0;  // interface atoms also on another facet plane
  double dispersion() const { return count > 0 ? static_cast<double>(surface) / static_cast<double>(count) : 0.0; }
};

// --atoms N: the common factor every w was multiplied by so that the filling holds the count closest to N.
struct SizeByAtoms {
  long long target = 0;  // N; 0: not asked
  double factor = 1.0;   // the w of the run are the w read times this
  long long count = 0;   // atoms inside at that factor
};

}  // namespace tavex
