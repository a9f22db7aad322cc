// The filling lattices, the cells that can reach the solid, and the lattice points inside it.
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <string>

#include "core/ordered_chunks.hpp"
#include "core/threads.hpp"
#include "tavex/atoms.hpp"
#include "tavex/errors.hpp"

namespace tavex {

namespace {

constexpr double kIndexBound = 9007199254740992.0;  // 2^53

// A whole number as an index; far beyond any range that could be looped over, it is held at a bound instead of
// overflowing.
long long to_index(double x) {
  if (!(x > -kIndexBound)) return -static_cast<long long>(kIndexBound);
  if (!(x < kIndexBound)) return static_cast<long long>(kIndexBound);
  return static_cast<long long>(x);
}

// One cell beyond trunc(x / a): below it when that is 0 or less, above it otherwise.
double cell_rule(double x, double a) {
  const double t = std::trunc(x / a);
  return t <= 0 ? t - 1 : t + 1;
}

struct Box {
  Vec3 lo, hi;
};

Box bounding_box(const std::vector<Vec3>& v) {
  Box b{v[0], v[0]};
  for (size_t r = 1; r < v.size(); ++r) {
    for (int k = 0; k < 3; ++k) {
      b.lo[k] = std::min(b.lo[k], v[r][k]);
      b.hi[k] = std::max(b.hi[k], v[r][k]);
    }
  }
  return b;
}

// Cubic cells of edge a along the three axes.
CellRanges cubic_ranges(const Box& box, double a) {
  CellRanges r;
  for (int k = 0; k < 3; ++k) {
    r.lo[k] = to_index(std::min(cell_rule(box.lo[k], a), std::floor(box.lo[k] / a)));
    r.hi[k] = to_index(std::max(cell_rule(box.hi[k], a), std::floor(box.hi[k] / a)));
  }
  return r;
}

// Oblique cells: the box corners in fractional coordinates of the three vectors, with one cell to spare on each
// side.
CellRanges oblique_ranges(const Box& box, const FillingLattice& lat) {
  const std::array<Vec3, 3>& v = lat.vectors;
  const Vec3 dual[3] = {cross(v[1], v[2]), cross(v[2], v[0]), cross(v[0], v[1])};
  const double volume = dot(v[0], dual[0]);
  double fmin[3], fmax[3];
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 p = {(corner & 1) ? box.hi[0] : box.lo[0], (corner & 2) ? box.hi[1] : box.lo[1],
                    (corner & 4) ? box.hi[2] : box.lo[2]};
    for (int j = 0; j < 3; ++j) {
      const double f = dot(p, dual[j]) / volume;
      fmin[j] = corner == 0 ? f : std::min(fmin[j], f);
      fmax[j] = corner == 0 ? f : std::max(fmax[j], f);
    }
  }
  CellRanges r;
  for (int j = 0; j < 3; ++j) {
    r.lo[j] = to_index(std::floor(fmin[j]) - 1);
    r.hi[j] = to_index(std::floor(fmax[j]) + 1);
  }
  return r;
}

bool plane_is_tested(const Plane& p) { return p.type == 'S' || p.type == 'B'; }

// The radius of a ball about the origin inside every tested plane, shrunk so that the rounding of |p|^2 and of
// rhs / |n| cannot carry a point of the ball onto a plane; 0 when some tested plane is a base plane or does not
// keep the origin's side with room. Inside the ball n . p < rhs, so each test passes with its whole slack t to
// spare, as long as the rounding of the test itself (below 6u(rhs + 1.5 |n| R) + 2ut) stays below t: checked
// here too.
double inner_radius(const Planes& planes) {
  constexpr double u = 0x1p-53;
  const double t = planes.tol.atom_slack;
  double radius = std::numeric_limits<double>::infinity();
  double largest_prod = 0.0, largest_norm = 0.0;
  bool any = false;
  for (const Plane& p : planes.planes) {
    if (!plane_is_tested(p)) continue;
    if (p.type == 'B' || !(p.rhs > 0.0)) return 0.0;
    double nn = 0.0;
    for (int c = 0; c < 3; ++c) nn += p.normal[c] * p.normal[c];
    const double norm = std::sqrt(nn);
    radius = std::min(radius, p.rhs / norm);
    largest_prod = std::max(largest_prod, p.rhs);
    largest_norm = std::max(largest_norm, norm);
    any = true;
  }
  if (!any || !std::isfinite(radius)) return 0.0;
  radius *= 1.0 - tol::kInnerBallShrink;
  if (!(6.0 * u * (largest_prod + 1.5 * largest_norm * radius) + 2.0 * u * t < 0.5 * t)) return 0.0;
  return radius;
}

// Asks for large pages over the whole 2 MiB pages of [p, p + bytes), before they are touched; a hint only.
void advise_large_pages(void* p, size_t bytes) {
  constexpr std::uintptr_t kLarge = std::uintptr_t{1} << 21;
  const auto from = (reinterpret_cast<std::uintptr_t>(p) + kLarge - 1) & ~(kLarge - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kLarge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// Room for as many atoms as points will be tried, capped: reserved memory is only taken as it is written, so this
// avoids the copies of a growing vector without raising the peak.
void reserve_atoms(std::vector<Vec3>& atoms, double tried) {
  const size_t n = static_cast<size_t>(std::min(tried, static_cast<double>(size_t{1} << 25)));
  try {
    atoms.reserve(n);
  } catch (const std::bad_alloc&) {
    return;  // grow as needed instead
  }
  // The cell file reads the atoms in z order, from all over the array: in large pages, that costs a fetch from
  // memory per atom instead of a page-table walk as well.
  advise_large_pages(atoms.data(), atoms.capacity() * sizeof(Vec3));
}

// Tried points per chunk of rows filled on one thread.
constexpr double kChunkPoints = 1 << 12;
// More rows than this are filled on the caller alone (no chunk list of that size).
constexpr double kMostRows = 1e12;

}  // namespace

void check_lattice_constant(double a) {
  // The ranges divide by a; an infinite a would put every atom at infinity.
  if (!(a > 0.0) || !std::isfinite(a))
    throw InputError("the lattice constant must be a positive finite number", InputError::Reason::lattice_constant);
}

FillingLattice filling_lattice(int kind, double a, double c) {
  using R = InputError::Reason;
  check_lattice_constant(a);
  FillingLattice lat;
  lat.kind = kind;
  lat.a = a;
  lat.vectors = {Vec3{a, 0.0, 0.0}, Vec3{0.0, a, 0.0}, Vec3{0.0, 0.0, a}};
  const double h = a / 2;
  const Vec3 fcc[4] = {{0.0, 0.0, 0.0}, {h, h, 0.0}, {0.0, h, h}, {h, 0.0, h}};
  switch (kind) {
    case 1:
      lat.basis.assign(1, Vec3{});
      break;
    case 2:
      lat.basis = {Vec3{}, Vec3{a / 2, a / 2, a / 2}};
      break;
    case 3:
      lat.basis.assign(fcc, fcc + 4);
      break;
    case 4:
      lat.basis.assign(fcc, fcc + 4);
      for (size_t k = 0; k < 4; ++k) {
        Vec3 x;
        for (int q = 0; q < 3; ++q) x[q] = fcc[k][q] + a / 4;
        lat.basis.push_back(x);
      }
      break;
    case 5: {
      // Simple hexagonal: one atom at every lattice point. A zero c would make every layer the same one and leave
      // the cell range undefined.
      if (c == 0.0) throw InputError("c must not be 0 for the simple hexagonal lattice", R::hexagonal_c);
      Vec3 v2 = {1.0, 0.0, 0.0};
      v2[1] = v2[1] + 1.7320508075688772;
      for (double& x : v2) x = (x * a) / 2;
      lat.vectors = {Vec3{1.0 * a, 0.0 * a, 0.0 * a}, v2, Vec3{0.0 * c, 0.0 * c, 1.0 * c}};
      lat.c = c;
      lat.basis.assign(1, Vec3{});
      break;
    }
    default:
      throw InputError("the lattice kind " + std::to_string(kind) + " is not one of 1, 2, 3, 4, 5",
                       R::lattice_kind);
  }
  return lat;
}

int CellRanges::uncountable_axis() const {
  const long long lim = to_index(kIndexBound);
  for (int k = 0; k < 3; ++k)
    if (lo[k] <= -lim || hi[k] >= lim) return k;
  return -1;
}

double CellRanges::points(size_t basis_atoms) const {
  double tried = static_cast<double>(basis_atoms);
  for (int k = 0; k < 3; ++k) tried *= static_cast<double>(std::max(0LL, hi[k] - lo[k] + 1));
  return tried;
}

CellRanges cell_ranges(const Polyhedron& p, const FillingLattice& lattice) {
  if (p.printed_vertices.empty()) return CellRanges{};
  const Box box = bounding_box(p.printed_vertices);
  const bool cubic = lattice.kind >= 1 && lattice.kind <= 4;
  return cubic ? cubic_ranges(box, lattice.a) : oblique_ranges(box, lattice);
}

InsidePlanes::InsidePlanes(const Planes& planes) {
  for (const Plane& p : planes.planes)
    if (plane_is_tested(p)) tests_.push_back(half_space(p, planes.cartesian, planes.tol.atom_slack));
  const double r = inner_radius(planes);
  inner_r2_ = r * r;
}

namespace {

// The atoms inside, in the order of for_each_lattice_point; with Track, each one's basis atom as well.
template <bool Track>
void fill_inside(Atoms& atoms, const InsidePlanes& inside, const FillingLattice& lattice, const CellRanges& r,
                 unsigned threads) {
  const size_t K = lattice.basis.size();
  reserve_atoms(atoms.positions, r.points(K));
  const double n1 = std::max(0.0, static_cast<double>(r.hi[0] - r.lo[0]) + 1.0);
  const double n2 = std::max(0.0, static_cast<double>(r.hi[1] - r.lo[1]) + 1.0);
  const double n3 = std::max(0.0, static_cast<double>(r.hi[2] - r.lo[2]) + 1.0);
  const unsigned workers = threads_for_work(threads, n1 * n2 * n3 * static_cast<double>(K), kChunkPoints);
  if (workers <= 1 || n1 * n2 > kMostRows) {
    InsidePlanes test = inside;
    for_each_lattice_point(lattice, r, [&](const double* x, size_t b) {
      if (!test(x)) return;
      atoms.positions.push_back({x[0], x[1], x[2]});
      if constexpr (Track) atoms.basis_of.push_back(static_cast<std::uint16_t>(b));
    });
    return;
  }
  struct Found {
    std::vector<Vec3> positions;
    std::vector<std::uint16_t> basis_of;
  };
  const auto rows = static_cast<size_t>(n1 * n2);
  const auto per_chunk =
      static_cast<size_t>(std::max(1.0, std::floor(kChunkPoints / std::max(1.0, n3 * static_cast<double>(K)))));
  const size_t chunks = (rows + per_chunk - 1) / per_chunk;
  const auto width = static_cast<size_t>(n2);
  ordered_chunks(
      chunks, workers,
      [&](size_t c) {
        InsidePlanes test = inside;
        Found found;
        for (size_t q = c * per_chunk, e = std::min(rows, q + per_chunk); q < e; ++q)
          for_each_point_of_row(lattice, r, r.lo[0] + static_cast<long long>(q / width),
                                r.lo[1] + static_cast<long long>(q % width), [&](const double* x, size_t b) {
                                  if (!test(x)) return;
                                  found.positions.push_back({x[0], x[1], x[2]});
                                  if constexpr (Track) found.basis_of.push_back(static_cast<std::uint16_t>(b));
                                });
        return found;
      },
      [&](size_t, Found found) {
        atoms.positions.insert(atoms.positions.end(), found.positions.begin(), found.positions.end());
        if constexpr (Track)
          atoms.basis_of.insert(atoms.basis_of.end(), found.basis_of.begin(), found.basis_of.end());
      });
}

}  // namespace

Atoms fill_atoms(const Planes& planes, const FillingLattice& lattice, const CellRanges& r, bool sort,
                 unsigned threads) {
  if (lattice.basis.size() > kMaxBasisAtoms)
    throw InputError("a filling lattice holds at most " + std::to_string(kMaxBasisAtoms) + " basis atoms, this one " +
                     std::to_string(lattice.basis.size()));
  Atoms atoms;
  atoms.filled = true;
  atoms.lattice = lattice;
  const InsidePlanes inside(planes);
  if (lattice.species.empty()) {
    fill_inside<false>(atoms, inside, lattice, r, threads);
  } else {
    fill_inside<true>(atoms, inside, lattice, r, threads);
  }
  if (sort) {
    const size_t n = atoms.positions.size();
    if (n > std::numeric_limits<std::uint32_t>::max()) throw InternalError("too many inside atoms to order");
    if (n > 0)
      atoms.order = falling_z_order(reinterpret_cast<const double*>(atoms.positions.data()) + 2, 3, n, kMaxZLayers,
                                    threads);
  }
  return atoms;
}

long long count_inside(const Planes& planes, const Polyhedron& p, const FillingLattice& lattice) {
  InsidePlanes inside(planes);
  long long n = 0;
  for_each_lattice_point(lattice, cell_ranges(p, lattice), [&](const double* x, size_t) {
    if (inside(x)) ++n;
  });
  return n;
}

}  // namespace tavex
