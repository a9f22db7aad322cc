#include "atomistic/atomistic.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "atomistic/atomistic_parts.hpp"
#include "textio/errors.hpp"
#include "textio/free_format.hpp"
#include "textio/safe_files.hpp"

namespace tavex {

namespace {

// A whole number as an index; far beyond any range that could be looped over,
// it is held at a bound instead of overflowing.
long long to_index(double x) {
  constexpr double lim = 9007199254740992.0;  // 2^53
  if (!(x > -lim)) return -static_cast<long long>(lim);
  if (!(x < lim)) return static_cast<long long>(lim);
  return static_cast<long long>(x);
}

// One cell beyond trunc(x / a): below it when that is 0 or less, above it otherwise.
double cell_rule(double x, double a) {
  const double t = std::trunc(x / a);
  return t <= 0 ? t - 1 : t + 1;
}

Vec3 cross(const Vec3& u, const Vec3& w) {
  return {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
}

double dot(const Vec3& u, const Vec3& w) {
  double s = 0.0;
  for (int k = 0; k < 3; ++k) s += u[k] * w[k];
  return s;
}

struct Box {
  Vec3 lo, hi;
};

Box bounding_box(const Solid& solid) {
  Box b{solid.vertices[0], solid.vertices[0]};
  for (size_t r = 1; r < solid.vertices.size(); ++r) {
    for (int k = 0; k < 3; ++k) {
      const double x = solid.vertices[r][static_cast<size_t>(k)];
      b.lo[k] = std::min(b.lo[k], x);
      b.hi[k] = std::max(b.hi[k], x);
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

// Oblique cells: the box corners in fractional coordinates of the three vectors,
// with one cell to spare on each side.
CellRanges oblique_ranges(const Box& box, const Lattice& lat) {
  const Vec3 dual[3] = {cross(lat.vet_prim2, lat.vet_prim3), cross(lat.vet_prim3, lat.vet_prim1),
                        cross(lat.vet_prim1, lat.vet_prim2)};
  const double volume = dot(lat.vet_prim1, dual[0]);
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

// Room for as many inside atoms as points will be tried, capped: reserved memory
// is only taken as it is written, so this avoids the copies of a growing vector
// without raising the peak.
void reserve_inside(InsideAtoms& atoms, const CellRanges& r, size_t K) {
  double tried = static_cast<double>(K);
  for (int k = 0; k < 3; ++k) tried *= static_cast<double>(std::max(0LL, r.hi[k] - r.lo[k] + 1));
  const size_t n = static_cast<size_t>(std::min(tried, static_cast<double>(size_t{1} << 25)));
  try {
    atoms.atomi.reserve(3 * n);
    atoms.oldtipo.reserve(n);
  } catch (const std::bad_alloc&) {
    // Grow as needed instead.
  }
}

// Every tried point goes to temp.all-atoms.xyz, the inside ones also to
// out.atomistic-inside-gnuplot.xyz and to `atoms`.
void fill_atoms(const Planes& planes, const OutputDir& dir, const Lattice& lat, const std::vector<int>& tipo_basi,
                const CellRanges& r, InsideAtoms& atoms) {
  OutFile all = dir.open("temp.all-atoms.xyz");
  OutFile inside_file = dir.open("out.atomistic-inside-gnuplot.xyz");
  InsidePlanes inside(planes);
  RealTextCache text[3];
  reserve_inside(atoms, r, lat.basis.size());
  for_each_lattice_point(lat, r, [&](const double* punto, size_t b) {
    const PaddedText x = text[0].text(punto[0]);
    const PaddedText y = text[1].text(punto[1]);
    const PaddedText z = text[2].text(punto[2]);
    free_line(all, x, y, z, tipo_basi[b]);
    if (inside(punto)) {
      free_line(inside_file, x, y, z, tipo_basi[b]);
      atoms.add(punto, tipo_basi[b]);
    }
  });
  inside_file.close();
  all.close();
}

// Stops before temp.all-atoms.xyz is opened when the cell ranges were held at a bound (a lattice length so
// small, or a solid so large, that the loops could not count the cells) or the tried points would not fit the
// free space: about 64 bytes a point (three reals and the type).
void ensure_lattice_room(const CellRanges& r, size_t K, const OutputDir& dir) {
  const long long lim = to_index(9007199254740992.0);
  double tried = static_cast<double>(K);
  for (int k = 0; k < 3; ++k) {
    if (r.lo[k] <= -lim || r.hi[k] >= lim)
      throw Stop("temp.all-atoms.xyz: the lattice cells along axis " + std::to_string(k + 1) +
                 " cannot be counted (the lattice lengths are too small for the size of the solid, or not finite): "
                 "the loops would not cover the solid");
    tried *= static_cast<double>(std::max(0LL, r.hi[k] - r.lo[k] + 1));
  }
  ensure_room(dir.dir(), "temp.all-atoms.xyz", tried, 64.0);
}

void write_atomistic_plot(const OutputDir& dir) {
  OutFile out = dir.open("out.atomistic-plot.plt");
  free_line(out, "# Use this in gnuplot with «l 'out.atomistic-plot.plt'» to observe the solid and the atoms inside it");
  free_line(out);
  free_line(out, "#set autoscale");
  free_line(out, "l 'out.plot-gnuplot.plt' # it plots the geometry and load the labels of vertices");
  free_line(out, "sp 'out.gnuplot.xyz' w lp lt -1 lw 10  # it plots the edges with a thicker line");
  free_line(out, "rep 'out.atomistic-inside-gnuplot.xyz' w p lt 2  # it plots the atoms inside the solid");
  free_line(out);
  out.close();
}

}  // namespace

CellRanges cell_ranges(const Solid& solid, const Lattice& lat, int type_lattice, double a) {
  if (solid.vertices.empty()) return CellRanges{};
  const Box box = bounding_box(solid);
  return type_lattice == 5 ? oblique_ranges(box, lat) : cubic_ranges(box, a);
}

Lattice filling_lattice(const Control& control, OutFile& console, std::FILE* standard_input, double given_c) {
  const double a = control.lattice_constant;
  // The ranges divide by a; an infinite a would put every atom at infinity.
  if (!(a > 0.0) || !std::isfinite(a)) {
    free_line(console, "ERROR: lattice_const MUST be > 0 in «Input_TAVEX.input»");
    throw Stop();
  }
  return primitive_vectors(control.lattice_kind, a, console, standard_input, given_c);
}

Atoms atomistic(const Control& control, const Planes& planes, const Solid& solid, const OutputDir& dir,
                OutFile& console, std::FILE* standard_input, const Lattice* lattice, double given_c) {
  OutFile& o = console;
  Atoms result;
  if (control.do_atomistic == 0) {
    free_line(o);
    free_line(o, ":::: NO Atomistic Cell REQUIRED in «Input_TAVEX.input»");
    return result;
  }
  free_line(o);
  free_line(o, ".... Handling atomistic cell ...");
  const Lattice lat = lattice ? *lattice : filling_lattice(control, console, standard_input, given_c);
  const double a = control.lattice_constant;
  const std::vector<int> tipo_basi(lat.basis.size(), 1);

  const CellRanges ranges = cell_ranges(solid, lat, control.lattice_kind, a);
  ensure_lattice_room(ranges, lat.basis.size(), dir);
  InsideAtoms atoms;
  fill_atoms(planes, dir, lat, tipo_basi, ranges, atoms);
  const size_t n_in = atoms.size();
  free_line(o,
            " >>>>> out.atomistic-inside-gnuplot.xyz  :: file for gnuplot atomistic (used by "
            "out.atomistic-plot.plt) {",
            n_in, "  atoms}");
  write_atomistic_plot(dir);
  free_line(o, " >>>>> out.atomistic-plot.plt  :: to plot in gnuplot the atomistic cell");

  result.filled = true;
  result.lattice_kind = control.lattice_kind;
  result.a = a;
  result.c = lat.c;
  result.vectors = {lat.vet_prim1, lat.vet_prim2, lat.vet_prim3};
  result.basis = lat.basis;
  result.positions = atomistic_cell(control.sort_atoms, atoms, dir, console);
  return result;
}

}  // namespace tavex
