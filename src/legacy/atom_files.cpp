// The atomistic stage's files: every lattice point tried, the atoms inside, their gnuplot script and the cell file.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "core/spare_pool.hpp"
#include "core/threads.hpp"
#include "io/errors.hpp"
#include "io/fixed_format.hpp"
#include "io/free_format.hpp"
#include "io/ordered_writer.hpp"
#include "io/safe_files.hpp"
#include "io/text_cache.hpp"
#include "legacy/legacy.hpp"

namespace tavex {

namespace {

void prefetch(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// The type column of the atom files: the species, from 1 (every atom of the legacy lattices is of type 1).
int type_of_basis(const FillingLattice& lat, size_t b) { return lat.species.empty() ? 1 : lat.species[b] + 1; }

// Tried points (or atoms) per piece formatted on one thread: about 256 kB of text.
constexpr double kChunkPoints = 1 << 12;
// Atom lines per piece of the cell file: about 540 kB.
constexpr size_t kChunkAtoms = size_t{1} << 13;

// The free-format text caches of x, y, z, handed from piece to piece: too large to make per piece.
struct XyzTexts {
  RealTextCache text[3];
};

// Every tried point: x y z and the type, row after row of cells.
void write_tried_points(const FillingLattice& lat, const CellRanges& r, const OutputDir& dir, unsigned threads) {
  ResultFile all = dir.open("temp.all-atoms.xyz");
  const double n1 = std::max(0.0, static_cast<double>(r.hi[0] - r.lo[0]) + 1.0);
  const double n2 = std::max(0.0, static_cast<double>(r.hi[1] - r.lo[1]) + 1.0);
  const double n3 = std::max(0.0, static_cast<double>(r.hi[2] - r.lo[2]) + 1.0);
  const double K = static_cast<double>(lat.basis.size());
  const double rows = n1 * n2;
  const auto per_chunk = static_cast<size_t>(std::max(1.0, std::floor(kChunkPoints / std::max(1.0, n3 * K))));
  // More rows than can be listed go on one thread, row after row.
  const bool one_piece = rows > 1e12;
  const size_t pieces = one_piece ? 1 : (static_cast<size_t>(rows) + per_chunk - 1) / per_chunk;
  const auto width = static_cast<size_t>(n2);
  SparePool<std::unique_ptr<XyzTexts>> caches;
  write_in_order(
      std::array<TextOut*, 1>{&all}, pieces, threads_for_work(threads, rows * n3 * K, kChunkPoints),
      [&](size_t c, const std::array<TextOut*, 1>& out) {
        std::unique_ptr<XyzTexts> t = caches.take();
        if (!t) t = std::make_unique<XyzTexts>();
        auto line = [&](const double* x, size_t b) {
          free_line(*out[0], t->text[0].text(x[0]), t->text[1].text(x[1]), t->text[2].text(x[2]),
                    type_of_basis(lat, b));
        };
        if (one_piece) {
          for_each_lattice_point(lat, r, line);
        } else {
          for (size_t q = c * per_chunk, e = std::min(static_cast<size_t>(rows), q + per_chunk); q < e; ++q)
            for_each_point_of_row(lat, r, r.lo[0] + static_cast<long long>(q / width),
                                  r.lo[1] + static_cast<long long>(q % width), line);
        }
        caches.give(std::move(t));
        return 0;
      },
      [](size_t, int) {}, 3);
  all.close();
}

// The atoms inside, in the filling's order.
void write_inside_points(const Atoms& atoms, const OutputDir& dir, unsigned threads) {
  ResultFile inside = dir.open("out.atomistic-inside-gnuplot.xyz");
  const size_t n = atoms.positions.size();
  const auto per = static_cast<size_t>(kChunkPoints);
  SparePool<std::unique_ptr<XyzTexts>> caches;
  write_in_order(
      std::array<TextOut*, 1>{&inside}, (n + per - 1) / per, threads_for_work(threads, static_cast<double>(n), kChunkPoints),
      [&](size_t c, const std::array<TextOut*, 1>& out) {
        std::unique_ptr<XyzTexts> t = caches.take();
        if (!t) t = std::make_unique<XyzTexts>();
        for (size_t i = c * per, e = std::min(n, i + per); i < e; ++i) {
          const Vec3& x = atoms.positions[i];
          free_line(*out[0], t->text[0].text(x[0]), t->text[1].text(x[1]), t->text[2].text(x[2]),
                    atoms.species_of(i) + 1);
        }
        caches.give(std::move(t));
        return 0;
      },
      [](size_t, int) {}, 3);
  inside.close();
}

void write_atomistic_plot(const OutputDir& dir) {
  ResultFile out = dir.open("out.atomistic-plot.plt");
  free_line(out, "# Use this in gnuplot with «l 'out.atomistic-plot.plt'» to observe the solid and the atoms inside it");
  free_line(out);
  free_line(out, "#set autoscale");
  free_line(out, "l 'out.plot-gnuplot.plt' # it plots the geometry and load the labels of vertices");
  free_line(out, "sp 'out.gnuplot.xyz' w lp lt -1 lw 10  # it plots the edges with a thicker line");
  free_line(out, "rep 'out.atomistic-inside-gnuplot.xyz' w p lt 2  # it plots the atoms inside the solid");
  free_line(out);
  out.close();
}

// An f20.10 field of the atom lines, as the fixed-format layer writes it.
class F20_10Text {
 public:
  char* operator()(char* p, double x) {
    put_f(scratch_, x, 20, 10);
    const std::string s = scratch_.take();
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
  }

 private:
  TextBuffer scratch_;
};

// Below this magnitude a coordinate surely fits f20.10, rounding and sign included.
constexpr double kFitsF20_10 = 1e7;

struct CellTexts {
  TextCache<F20_10Text> text[3];
  std::vector<PaddedText> type;  // the i4 field of each species' type
  std::vector<std::array<char, kRealChars>> type_text;
  explicit CellTexts(int species) : type(static_cast<size_t>(species)), type_text(static_cast<size_t>(species)) {
    for (size_t k = 0; k < type.size(); ++k) {
      TextBuffer s;
      put_i(s, static_cast<long long>(k) + 1, 4);
      const std::string t = s.take();
      type_text[k].fill('\0');
      std::memcpy(type_text[k].data(), t.data(), t.size());
      type[k] = {type_text[k].data(), t.size()};
    }
  }
};

// The atom lines of output rows [begin, end), field by field.
void write_cell_lines(TextOut& out, const Atoms& atoms, size_t begin, size_t end, CellTexts& t) {
  constexpr size_t kAhead = 16;
  const bool sorted = !atoms.order.empty();
  for (size_t r = begin; r < end; ++r) {
    // Sorted atoms are gathered from all over the array: fetch ahead.
    if (sorted && r + kAhead < end) prefetch(atoms.positions[atoms.order[r + kAhead]].data());
    const Vec3& p = atoms.positions[atoms.atom_of_row(r)];
    for (int k = 0; k < 3; ++k) {
      // The cached texts hold fields that fit; a wider value is written in full by the field itself.
      if (std::fabs(p[k]) < kFitsF20_10) {
        put_padded(out, t.text[k].text(p[k]));
      } else {
        put_f(out, p[k], 20, 10, "field (f20.10) of an atom line");
      }
    }
    put_padded(out, t.type[static_cast<size_t>(atoms.species_of(atoms.atom_of_row(r)))]);
    out.newline();
  }
}

}  // namespace

void write_cell_file(const Atoms& atoms, const OutputDir& dir, unsigned threads) {
  static const Format head("(i5,2i2)");
  static const Format cell("(3f20.10)");
  const size_t n = atoms.positions.size();
  ResultFile out = dir.open("out.atomistic-cell.cls");
  head.write(out, {static_cast<long long>(n), 1, 1});
  free_line(out, "Titolo");
  cell.write(out, {1000.0, 1000.0, 1000.0});
  free_line(out, "(3f20.10,i4)");
  SparePool<std::unique_ptr<CellTexts>> texts;
  write_in_order(
      std::array<TextOut*, 1>{&out}, (n + kChunkAtoms - 1) / kChunkAtoms, threads,
      [&](size_t c, const std::array<TextOut*, 1>& o) {
        std::unique_ptr<CellTexts> t = texts.take();
        if (!t) t = std::make_unique<CellTexts>(atoms.lattice.species_count());
        write_cell_lines(*o[0], atoms, c * kChunkAtoms, std::min(n, (c + 1) * kChunkAtoms), *t);
        texts.give(std::move(t));
        return 0;
      },
      [](size_t, int) {});
  out.close();
}

void check_atom_room(const CellRanges& r, size_t basis_atoms, const OutputDir& dir, bool scratch) {
  const int axis = r.uncountable_axis();
  if (axis >= 0)
    throw Stop("temp.all-atoms.xyz: the lattice cells along axis " + std::to_string(axis + 1) +
               " cannot be counted (the lattice lengths are too small for the size of the solid, or not finite): "
               "the loops would not cover the solid");
  // About 64 bytes a tried point (three reals and the type); the points are only listed with the scratch files.
  if (scratch) ensure_room(dir.dir(), "temp.all-atoms.xyz", r.points(basis_atoms), 64.0);
}

TriedPointsFile::TriedPointsFile(const FillingLattice& lattice, const CellRanges& ranges, const OutputDir& dir,
                                 unsigned threads) {
  if (threads == 0) {
    write_tried_points(lattice, ranges, dir, 1);
    return;
  }
  thread_ = std::thread([this, &lattice, ranges, &dir, threads] {
    try {
      write_tried_points(lattice, ranges, dir, threads);
    } catch (...) {
      error_ = std::current_exception();
    }
  });
}

TriedPointsFile::~TriedPointsFile() {
  if (thread_.joinable()) thread_.join();
}

void TriedPointsFile::finish() {
  if (thread_.joinable()) thread_.join();
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void write_atom_files(const Atoms& atoms, int sort, const OutputDir& dir, TextOut& o, unsigned threads) {
  // The cell file does not wait for the point file: both are written at once, on halves of the threads.
  const unsigned cell_threads = threads / 2;
  std::exception_ptr cell_error;
  std::thread cell;
  if (cell_threads >= 1) {
    cell = std::thread([&] {
      try {
        write_cell_file(atoms, dir, cell_threads);
      } catch (...) {
        cell_error = std::current_exception();
      }
    });
  }
  try {
    write_inside_points(atoms, dir, threads - cell_threads);
  } catch (...) {
    if (cell.joinable()) cell.join();
    throw;
  }
  const size_t n_in = atoms.positions.size();
  free_line(o,
            " >>>>> out.atomistic-inside-gnuplot.xyz  :: file for gnuplot atomistic (used by "
            "out.atomistic-plot.plt) {",
            n_in, "  atoms}");
  write_atomistic_plot(dir);
  free_line(o, " >>>>> out.atomistic-plot.plt  :: to plot in gnuplot the atomistic cell");
  free_line(o);
  if (sort != 0) {
    free_line(o, ".... Sorting atoms in the file for z coordinate (it may take a while) ...");
  } else {
    free_line(o, ".... Atoms NOT sorted in z !");
  }
  if (cell.joinable()) {
    cell.join();
    if (cell_error) std::rethrow_exception(cell_error);
  } else {
    write_cell_file(atoms, dir, threads);
  }
  free_line(o, " >>>>> out.atomistic-cell.cls  :: file clsman of my atomistic cell {", n_in, "  atoms}");
}

Atoms fill_with_files(const Planes& planes, const Polyhedron& p, const FillingLattice& lattice, int sort,
                      const OutputDir& dir, TextOut& console, unsigned threads, bool scratch) {
  const CellRanges ranges = cell_ranges(p, lattice);
  check_atom_room(ranges, lattice.basis.size(), dir, scratch);
  Atoms atoms;
  {
    // The points tried are written while the filling runs, on about half of the threads.
    const unsigned listing = scratch && threads >= 2 ? std::max(1u, threads / 2) : 0;
    std::optional<TriedPointsFile> tried;
    if (scratch) tried.emplace(lattice, ranges, dir, listing);
    atoms = fill_atoms(planes, lattice, ranges, sort != 0, std::max(1u, threads - listing));
    if (tried) tried->finish();
  }
  write_atom_files(atoms, sort, dir, console, threads);
  return atoms;
}

}  // namespace tavex
