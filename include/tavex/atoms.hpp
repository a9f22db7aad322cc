#pragma once
// The atomistic filling: the lattice points of a lattice inside the solid.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tavex/planes.hpp"
#include "tavex/polyhedron.hpp"
#include "tavex/vec3.hpp"

namespace tavex {

// The translation vectors and the basis of a filling lattice, in the unit of length.
struct FillingLattice {
  int kind = 0;     // type_lattice: 1 sc, 2 bcc, 3 fcc, 4 diamond (cubic cell of edge a), 5 simple hexagonal;
                    // 0 a lattice given by its vectors and basis: a crystal structure (structure_filling), or a
                    // rotated or strained cell of the caller's own
  double a = 0.0;   // lattice constant
  double c = 0.0;   // kind 5: the vertical translation (0 otherwise); a structure: its cell's c
  std::array<Vec3, 3> vectors{};  // vet_prim1..3
  std::vector<Vec3> basis;        // posizbase: the K basis positions of a cell
  // A crystal structure (kind 0): its name, the species of each basis atom (K entries, 0-based) and their
  // symbols (empty: the caller names them). The legacy kinds leave all three empty: one species.
  std::string structure;
  std::vector<int> species;
  std::vector<std::string> symbols;
  int species_count() const {
    int n = 1;
    for (int s : species) n = s + 1 > n ? s + 1 : n;
    return n;
  }
};

// Refuses (InputError, Reason lattice_constant) a lattice constant that is not a positive finite number.
void check_lattice_constant(double a);

// The lattice of kind `kind` (1 sc, 2 bcc, 3 fcc, 4 diamond: cubic cells of edge a with 1, 2, 4, 8 basis atoms;
// 5 simple hexagonal: (a, 0, 0), (a/2, a sqrt(3)/2, 0), (0, 0, c), one atom per point). a and c in the unit of
// length. Errors: InputError with Reason lattice_constant (a not a positive finite number), lattice_kind (another
// kind), hexagonal_c (kind 5 with c = 0).
FillingLattice filling_lattice(int kind, double a, double c = 0.0);

// Lowest and highest cell index tried along each lattice vector; lo > hi is empty.
struct CellRanges {
  long long lo[3] = {0, 0, 0};
  long long hi[3] = {-1, -1, -1};
  // Held at +-2^53 along axis k: the cells there could not be counted (a lattice length far too small for the
  // solid, or not finite). -1 when every axis is countable.
  int uncountable_axis() const;
  // Lattice points the ranges try: cells times basis atoms (a real, so that it cannot wrap).
  double points(size_t basis_atoms) const;
};

// Every cell index that can put a lattice point into the bounding box of the printed vertices (one cell to spare);
// nothing when there are no vertices. Cubic kinds (1-4) take cells of edge a along the axes, the others the box's
// corners in fractional coordinates.
CellRanges cell_ranges(const Polyhedron& p, const FillingLattice& lattice);

// Calls visit(point, b) for every lattice point of cells [i1 in lo0..hi0] x [i2 in lo1..hi1] x [i3 in lo2..hi2]
// of `r`, basis atom b of each cell, in that order: the one loop of the filling, of its count and of every file
// that lists the points tried, so all see the same points bit for bit.
template <class Visit>
void for_each_lattice_point(const FillingLattice& lat, const CellRanges& r, Visit&& visit) {
  const size_t K = lat.basis.size();
  for (long long i1 = r.lo[0]; i1 <= r.hi[0]; ++i1)
    for (long long i2 = r.lo[1]; i2 <= r.hi[1]; ++i2)
      for (long long i3 = r.lo[2]; i3 <= r.hi[2]; ++i3) {
        const double d1 = static_cast<double>(i1), d2 = static_cast<double>(i2), d3 = static_cast<double>(i3);
        for (size_t b = 0; b < K; ++b) {
          const Vec3& base = lat.basis[b];
          double point[3];
          for (int k = 0; k < 3; ++k)
            point[k] = base[k] + lat.vectors[0][k] * d1 + lat.vectors[1][k] * d2 + lat.vectors[2][k] * d3;
          visit(static_cast<const double*>(point), b);
        }
      }
}

// The same points for one row of cells (i1, i2, every i3).
template <class Visit>
void for_each_point_of_row(const FillingLattice& lat, const CellRanges& r, long long i1, long long i2, Visit&& visit) {
  CellRanges row = r;
  row.lo[0] = row.hi[0] = i1;
  row.lo[1] = row.hi[1] = i2;
  for_each_lattice_point(lat, row, visit);
}

// The inside test of the filling over all planes, for many points (the vertex search's test with the atom slack;
// planes whose letter is neither S nor B are not tested). The verdict is a conjunction, so trying first the plane
// that rejected the previous point changes nothing but the time. One object per thread.
class InsidePlanes {
 public:
  explicit InsidePlanes(const Planes& planes);
  bool operator()(const double* p) {
    if (tests_.empty()) return true;
    if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] < inner_r2_) return true;
    if (tests_[last_].rejects(p)) return false;
    for (size_t i = 0; i < tests_.size(); ++i) {
      if (i != last_ && tests_[i].rejects(p)) {
        last_ = i;
        return false;
      }
    }
    return true;
  }
  // The radius^2 of the ball about the origin inside every plane that the test passes at once (0: none).
  double inner_radius2() const { return inner_r2_; }

 private:
  std::vector<HalfSpace> tests_;  // the tested planes, in label order
  size_t last_ = 0;
  double inner_r2_ = 0.0;
};

// The atoms inside the solid.
struct Atoms {
  bool filled = false;       // the filling ran
  FillingLattice lattice;
  std::vector<Vec3> positions;  // the atoms inside, in the order the filling tried them (unit of length)
  // The rows of the cell file (sorted by z when asked): row r holds positions[order[r]]; empty when the rows are
  // in the filling's order.
  std::vector<std::uint32_t> order;
  // Per atom, the basis atom of the cell it is (index into lattice.basis): kept for a crystal structure
  // (lattice.species not empty), empty for the legacy kinds.
  std::vector<std::uint16_t> basis_of;
  // The atom of row r of the cell file, the order every atom file and export lists them in.
  size_t atom_of_row(size_t r) const { return order.empty() ? r : order[r]; }
  // The 0-based species of atom i (0 for the legacy kinds).
  int species_of(size_t i) const {
    return basis_of.empty() ? 0 : lattice.species[basis_of[i]];
  }
};

// The most basis atoms a filling lattice may have (Atoms::basis_of holds 16 bits).
inline constexpr size_t kMaxBasisAtoms = 65535;

// The lattice points of `ranges` inside every plane of `planes`, in the order of for_each_lattice_point, on up
// to `threads` threads (rows of cells; the same atoms for any count), with their basis atoms when the lattice is a
// structure. With `sort`, order gets the rows by falling z (falling_z_order). Errors: InternalError when more than
// 2^32 - 1 atoms would have to be ordered; InputError when the lattice has more than kMaxBasisAtoms basis atoms.
Atoms fill_atoms(const Planes& planes, const FillingLattice& lattice, const CellRanges& ranges, bool sort,
                 unsigned threads = 1);

// The number of lattice points of cell_ranges(p, lattice) inside `planes`, as fill_atoms would find them.
long long count_inside(const Planes& planes, const Polyhedron& p, const FillingLattice& lattice);

// The atoms in output order by falling z, as indices i < n of the keys z[i * stride]. Equal keys (0 and -0 alike)
// keep their order; a NaN counts as the lowest key. Up to max_layers distinct keys are ordered by counting, more by
// a stable comparison sort; the counting runs on up to `threads` threads, with the same order.
inline constexpr size_t kMaxZLayers = size_t{1} << 16;
std::vector<std::uint32_t> falling_z_order(const double* z, size_t stride, size_t n, size_t max_layers = kMaxZLayers,
                                           unsigned threads = 1);

}  // namespace tavex
