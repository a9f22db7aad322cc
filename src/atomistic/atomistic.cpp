#include "atomistic/atomistic.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "atomistic/atomistic_parts.hpp"
#include "parallel/ordered_chunks.hpp"
#include "parallel/populate_ahead.hpp"
#include "parallel/spare_pool.hpp"
#include "textio/errors.hpp"
#include "textio/free_format.hpp"
#include "textio/queued_writer.hpp"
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

// Asks for large pages over the whole 2 MiB pages of [p, p + bytes), before they are touched; a hint only.
void advise_large_pages(void* p, size_t bytes) {
  constexpr std::uintptr_t kLarge = std::uintptr_t{1} << 21;
  const auto from = (reinterpret_cast<std::uintptr_t>(p) + kLarge - 1) & ~(kLarge - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kLarge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// Room for as many inside atoms as points will be tried, capped: reserved memory
// is only taken as it is written, so this avoids the copies of a growing vector
// without raising the peak.
void reserve_inside(InsideAtoms& atoms, const CellRanges& r, size_t K) {
  double tried = static_cast<double>(K);
  for (int k = 0; k < 3; ++k) tried *= static_cast<double>(std::max(0LL, r.hi[k] - r.lo[k] + 1));
  const size_t n = static_cast<size_t>(std::min(tried, static_cast<double>(size_t{1} << 25)));
  try {
    atoms.atomi.reserve(n);
    atoms.oldtipo.reserve(n);
  } catch (const std::bad_alloc&) {
    // Grow as needed instead.
    return;
  }
  // The cell file reads the atoms in z order, from all over these arrays: in large pages, that costs a
  // fetch from memory per atom instead of a page-table walk as well.
  advise_large_pages(atoms.atomi.data(), atoms.atomi.capacity() * sizeof(Vec3));
  advise_large_pages(atoms.oldtipo.data(), atoms.oldtipo.capacity() * sizeof(int));
}

// One row of cells (i1, i2, every i3): each tried point to `all` (when given), the inside ones also to
// `inside_file` and to `atoms`.
void fill_row(const Lattice& lat, const std::vector<int>& tipo_basi, const CellRanges& r, long long i1, long long i2,
              InsidePlanes& inside, RealTextCache text[3], OutFile* all, OutFile& inside_file, InsideAtoms& atoms) {
  CellRanges row = r;
  row.lo[0] = row.hi[0] = i1;
  row.lo[1] = row.hi[1] = i2;
  for_each_lattice_point(lat, row, [&](const double* punto, size_t b) {
    const PaddedText x = text[0].text(punto[0]);
    const PaddedText y = text[1].text(punto[1]);
    const PaddedText z = text[2].text(punto[2]);
    if (all) free_line(*all, x, y, z, tipo_basi[b]);
    if (inside(punto)) {
      free_line(inside_file, x, y, z, tipo_basi[b]);
      atoms.add(punto, tipo_basi[b]);
    }
  });
}

// Tried points per chunk of rows filled on one thread: about 256 kB of text, so the chunks in flight stay well
// under a megabyte per thread.
constexpr double kChunkPoints = 1 << 12;
// Atoms whose room the filling threads fault in ahead of the merge: a few large pages, more than the chunks in
// flight hold, so the merge (a serial step) rarely touches a fresh page, and little past the last atom.
constexpr size_t kAheadAtoms = size_t{1} << 17;
// More rows than this are filled on the caller alone (no chunk list of that size).
constexpr double kMostRows = 1e12;

struct FilledRows {
  std::string all, inside;
  InsideAtoms atoms;
};

// What a thread fills rows with, handed from chunk to chunk: the text caches are too large to make per chunk.
struct RowState {
  explicit RowState(const InsidePlanes& planes) : test(planes) {}
  InsidePlanes test;
  RealTextCache text[3];
};

// Every tried point goes to temp.all-atoms.xyz (unless scratch is off), the inside ones also to
// out.atomistic-inside-gnuplot.xyz and to `atoms`. With threads > 1 chunks of rows are filled in parallel and
// written in row order: the same bytes and atoms.
void fill_atoms(const Planes& planes, const OutputDir& dir, const Lattice& lat, const std::vector<int>& tipo_basi,
                const CellRanges& r, InsideAtoms& atoms, unsigned threads, bool scratch) {
  OutFile all;
  if (scratch) all = dir.open("temp.all-atoms.xyz");
  OutFile inside_file = dir.open("out.atomistic-inside-gnuplot.xyz");
  OutFile* all_sink = scratch ? &all : nullptr;
  const InsidePlanes inside(planes);
  reserve_inside(atoms, r, lat.basis.size());
  const double n1 = std::max(0.0, static_cast<double>(r.hi[0] - r.lo[0]) + 1.0);
  const double n2 = std::max(0.0, static_cast<double>(r.hi[1] - r.lo[1]) + 1.0);
  const double n3 = std::max(0.0, static_cast<double>(r.hi[2] - r.lo[2]) + 1.0);
  if (threads <= 1 || n1 * n2 > kMostRows) {
    InsidePlanes test = inside;
    RealTextCache text[3];
    for (long long i1 = r.lo[0]; i1 <= r.hi[0]; ++i1)
      for (long long i2 = r.lo[1]; i2 <= r.hi[1]; ++i2)
        fill_row(lat, tipo_basi, r, i1, i2, test, text, all_sink, inside_file, atoms);
  } else {
    const auto rows = static_cast<size_t>(n1 * n2);
    const auto per_chunk = static_cast<size_t>(
        std::max(1.0, std::floor(kChunkPoints / std::max(1.0, n3 * static_cast<double>(lat.basis.size())))));
    const size_t chunks = (rows + per_chunk - 1) / per_chunk;
    const auto width = static_cast<size_t>(n2);
    SparePool<std::unique_ptr<RowState>> states;
    SparePool<InsideAtoms> spare_atoms;  // handed back once merged
    SparePool<std::string> spare_text;   // handed back once written
    // About 62 bytes a tried point, half of them inside for a compact solid.
    const double chunk_points = static_cast<double>(per_chunk) * n3 * static_cast<double>(lat.basis.size());
    // A text buffer with room for a chunk: grown once, not by doubling past twice the text.
    auto text_room = [&](double bytes) {
      std::string t = spare_text.take();
      t.reserve(static_cast<size_t>(bytes));
      return t;
    };
    // With three threads or more the tried points' file gets a writer thread of its own (in place of a
    // filling thread): the two files are then written at the same time. With a few more, the inside points'
    // file too: the merge of the atoms, the one serial step left, then waits on neither file.
    std::optional<QueuedWriter> all_writer, inside_writer;
    if (all_sink && threads >= 3) all_writer.emplace(*all_sink, threads + 2);
    if (threads >= (all_writer ? 5u : 4u)) inside_writer.emplace(inside_file, threads + 2);
    const unsigned fillers = threads - (all_writer ? 1 : 0) - (inside_writer ? 1 : 0);
    // A chunk's text to its file's writer thread, or to the file (none: no such file); its buffer comes back.
    auto hand_over = [&](std::optional<QueuedWriter>& writer, OutFile* file, std::string text) {
      if (writer) {
        spare_text.give(writer->push(std::move(text)));
        return;
      }
      if (file) file->put(text);
      spare_text.give(std::move(text));
    };
    PopulateAhead atom_room(atoms.atomi.data(), atoms.atomi.capacity() * sizeof(Vec3));
    PopulateAhead type_room(atoms.oldtipo.data(), atoms.oldtipo.capacity() * sizeof(int));
    std::atomic<size_t> merged{0};  // atoms merged so far
    ordered_chunks(
        chunks, fillers,
        [&](size_t c) {
          std::unique_ptr<RowState> state = states.take();
          if (!state) state = std::make_unique<RowState>(inside);
          FilledRows f;
          f.atoms = spare_atoms.take();
          f.atoms.clear();
          OutFile all_text, inside_text;  // memory sinks
          if (scratch) all_text.reuse_memory(text_room(chunk_points * 64.0));
          inside_text.reuse_memory(text_room(chunk_points * 32.0));
          for (size_t q = c * per_chunk, e = std::min(rows, q + per_chunk); q < e; ++q)
            fill_row(lat, tipo_basi, r, r.lo[0] + static_cast<long long>(q / width),
                     r.lo[1] + static_cast<long long>(q % width), state->test, state->text,
                     scratch ? &all_text : nullptr, inside_text, f.atoms);
          const size_t next = merged.load(std::memory_order_relaxed) + kAheadAtoms;
          atom_room.upto(next * sizeof(Vec3));
          type_room.upto(next * sizeof(int));
          f.all = all_text.take_memory();
          f.inside = inside_text.take_memory();
          states.give(std::move(state));
          return f;
        },
        [&](size_t, FilledRows f) {
          hand_over(all_writer, all_sink, std::move(f.all));
          hand_over(inside_writer, &inside_file, std::move(f.inside));
          atoms.append(f.atoms);
          merged.store(atoms.size(), std::memory_order_relaxed);
          spare_atoms.give(std::move(f.atoms));
        },
        fillers + 2);
    if (inside_writer) inside_writer->finish();
    if (all_writer) all_writer->finish();
  }
  inside_file.close();
  if (scratch) all.close();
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
                OutFile& console, std::FILE* standard_input, const Lattice* lattice, double given_c, unsigned threads,
                bool scratch) {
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
  fill_atoms(planes, dir, lat, tipo_basi, ranges, atoms, threads, scratch);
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
  result.order = atomistic_cell(control.sort_atoms, atoms, dir, console, threads);
  result.positions = std::move(atoms.atomi);  // the atoms' one copy moves on: the model takes them in file order
  return result;
}

}  // namespace tavex
