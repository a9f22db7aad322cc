// Filling the solid with lattice atoms and writing its files: ranges, loop order, point files, the console, the
// refused settings and a count against an independent enumeration.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "io/errors.hpp"
#include "io/free_format.hpp"
#include "legacy/legacy.hpp"
#include "tavex/atoms.hpp"
#include "test_support.hpp"

using namespace tavex;
using namespace tavex::test;

namespace {

const char* const kAtomisticFiles[] = {"temp.all-atoms.xyz", "out.atomistic-inside-gnuplot.xyz",
                                       "out.atomistic-plot.plt", "out.atomistic-cell.cls"};

struct FillPlane {
  std::array<int, 3> n;
  double prod;
};

// What the filling reads: the control values, the planes and the solid's vertices.
struct Fill {
  Control control;
  Planes planes;
  Polyhedron solid;
};

// A solid of S planes with the given vertices, and the filling switched on.
Fill solid_of(const std::vector<FillPlane>& planes, const std::vector<Vec3>& vertices) {
  Fill f;
  std::vector<RhsPlane> specs;
  for (const FillPlane& p : planes) specs.push_back({p.n[0], p.n[1], p.n[2], p.prod});
  f.planes = planes_by_rhs(specs);
  f.solid.vertices = vertices;
  f.solid.printed_vertices = vertices;
  f.control.do_atomistic = 1;
  return f;
}

// What the filling returns and prints.
struct Filled {
  Atoms atoms;
  std::string console;
};

// The atom step of the legacy run: the lattice, the cells that can reach the solid, the room for the point file,
// the filling and its files. A refused setting is answered as the run answers it (its lines, then Stop).
Atoms fill_step(const Control& control, const Fill& f, const StageEnv& env, TextOut& console, double c = 0.0,
                unsigned threads = 1, bool scratch = true) {
  FillingLattice lattice;
  try {
    lattice = filling_lattice(control.lattice_kind, control.lattice_constant, c);
  } catch (const InputError& e) {
    stop_on(e, console);
  }
  return fill_with_files(f.planes, f.solid, lattice, control.sort_atoms, env.dir, console, threads, scratch);
}

Filled fill(const TempDir& dir, const Fill& f, int kind, double a, double c = 0.0, unsigned threads = 1,
            bool scratch = true) {
  StageEnv env(dir.path());
  Control control = f.control;
  control.lattice_kind = kind;
  control.lattice_constant = a;
  Filled r;
  r.atoms = fill_step(control, f, env, env.console, c, threads, scratch);
  r.console = env.console.take();
  return r;
}

// Planes keeping lo <= x_k <= hi on every axis, and the box corners.
Fill box_of(const Vec3& lo, const Vec3& hi) {
  std::vector<FillPlane> planes;
  for (int k = 0; k < 3; ++k) {
    std::array<int, 3> n{0, 0, 0};
    n[k] = 1;
    planes.push_back({n, hi[k]});
    n[k] = -1;
    planes.push_back({n, -lo[k]});
  }
  std::vector<Vec3> corners;
  for (int c = 0; c < 8; ++c)
    corners.push_back({(c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2]});
  return solid_of(planes, corners);
}

Fill cube() { return box_of({-1, -1, -1}, {1, 1, 1}); }

struct Atom {
  Vec3 x;
  int type;
};

std::vector<Atom> atoms_of(const std::string& text) {
  std::vector<Atom> atoms;
  for (const std::string& line : lines_of(text)) {
    Atom a{};
    char* end = nullptr;
    const char* p = line.c_str();
    for (double& c : a.x) {
      c = std::strtod(p, &end);
      p = end;
    }
    a.type = static_cast<int>(std::strtol(p, &end, 10));
    atoms.push_back(a);
  }
  return atoms;
}

std::string free_text(const Atom& a) {
  TextBuffer o;
  free_line(o, a.x[0], a.x[1], a.x[2], a.type);
  return o.take();
}

template <class... T>
std::string console_line(const T&... items) {
  TextBuffer o;
  free_line(o, items...);
  return o.take();
}

}  // namespace

TEST(Atomistic, CubeWithSimpleCubicTries125AndKeeps27) {
  TempDir dir;
  Fill f = cube();
  f.control.sort_atoms = 1;
  const Filled r = fill(dir, f, 1, 1.0);

  const std::string all_text = dir.read("temp.all-atoms.xyz");
  const std::vector<Atom> all = atoms_of(all_text);
  ASSERT_EQ(all.size(), 125u);
  std::string expected_all, expected_inside;
  for (size_t n = 0; n < all.size(); ++n) {
    // i1 slowest, i3 fastest, each -2..2.
    const Vec3 x = {static_cast<double>(n / 25) - 2, static_cast<double>(n / 5 % 5) - 2,
                    static_cast<double>(n % 5) - 2};
    EXPECT_EQ(all[n].x, x) << n;
    EXPECT_EQ(all[n].type, 1);
    expected_all += free_text(all[n]);
    if (std::abs(x[0]) <= 1 && std::abs(x[1]) <= 1 && std::abs(x[2]) <= 1) expected_inside += free_text(all[n]);
  }
  EXPECT_EQ(all_text, expected_all);  // every line exactly as the free format writes it
  EXPECT_EQ(dir.read("out.atomistic-inside-gnuplot.xyz"), expected_inside);
  EXPECT_EQ(lines_of(expected_inside).size(), 27u);

  const std::string expected_console =
      console_line(" >>>>> out.atomistic-inside-gnuplot.xyz  :: file for gnuplot atomistic (used by "
                   "out.atomistic-plot.plt) {",
                   27, "  atoms}") +
      "  >>>>> out.atomistic-plot.plt  :: to plot in gnuplot the atomistic cell\n"
      "\n .... Sorting atoms in the file for z coordinate (it may take a while) ...\n" +
      console_line(" >>>>> out.atomistic-cell.cls  :: file clsman of my atomistic cell {", 27, "  atoms}");
  EXPECT_EQ(r.console, expected_console);
  EXPECT_EQ(dir.read("out.atomistic-plot.plt"),
            " # Use this in gnuplot with «l 'out.atomistic-plot.plt'» to observe the solid and the atoms inside it\n"
            "\n"
            " #set autoscale\n"
            " l 'out.plot-gnuplot.plt' # it plots the geometry and load the labels of vertices\n"
            " sp 'out.gnuplot.xyz' w lp lt -1 lw 10  # it plots the edges with a thicker line\n"
            " rep 'out.atomistic-inside-gnuplot.xyz' w p lt 2  # it plots the atoms inside the solid\n"
            "\n");
  const auto cell = lines_of(dir.read("out.atomistic-cell.cls"));
  ASSERT_EQ(cell.size(), 4u + 27u);
  EXPECT_EQ(cell[0], "   27 1 1");
  EXPECT_EQ(cell[4], "       -1.0000000000       -1.0000000000        1.0000000000   1");  // highest z first
  ASSERT_EQ(r.atoms.positions.size(), 27u);
  EXPECT_EQ(r.atoms.positions[0], (Vec3{-1, -1, -1}));  // the model keeps the filling's order ...
  EXPECT_EQ(r.atoms.positions[r.atoms.atom_of_row(0)], (Vec3{-1, -1, 1}));  // ... and the rows of the file
  EXPECT_EQ(r.atoms.positions[r.atoms.atom_of_row(26)], (Vec3{1, 1, -1}));
  EXPECT_TRUE(r.atoms.filled);
  EXPECT_EQ(r.atoms.lattice.basis, (std::vector<Vec3>{{0, 0, 0}}));
  EXPECT_EQ(r.atoms.lattice.vectors[2], (Vec3{0, 0, 1}));
}

// Points tried and kept in the cube [-1, 1]^3. With a = 2 the lattice points are
// the corners' cell -1 and the origin; a body centre follows its lattice point.
TEST(Atomistic, TriedAndKeptPointsOfTheCube) {
  struct Case {
    int kind;
    double a;
    size_t tried, kept;
  } cases[] = {{1, 1.0, 125, 27}, {1, 2.0, 8, 1}, {2, 1.0, 250, 35}};  // bcc: 27 corners, 8 centres
  for (const auto& c : cases) {
    TempDir dir;
    const Filled r = fill(dir, cube(), c.kind, c.a);
    const auto all = atoms_of(dir.read("temp.all-atoms.xyz"));
    const auto inside = atoms_of(dir.read("out.atomistic-inside-gnuplot.xyz"));
    ASSERT_EQ(all.size(), c.tried) << c.kind << " " << c.a;
    ASSERT_EQ(inside.size(), c.kept) << c.kind << " " << c.a;
    EXPECT_EQ(r.atoms.positions.size(), c.kept);
    if (c.kept == 1) {
      EXPECT_EQ(inside[0].x, (Vec3{0, 0, 0}));
    }
    if (c.kind != 2) continue;
    for (size_t n = 0; n < all.size(); n += 2) {
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(all[n].x[k], std::round(all[n].x[k])) << n;
        EXPECT_EQ(all[n + 1].x[k], all[n].x[k] + 0.5) << n;
      }
    }
  }
}

TEST(Atomistic, RefusedSettingsStopBeforeAnyFile) {
  const std::string lattice_msg = " ERROR: type_lattice must be 1, 2, 3, 4 or 5 in «Input_TAVEX.input»\n";
  const std::string const_msg = " ERROR: lattice_const MUST be > 0 in «Input_TAVEX.input»\n";
  struct Case {
    int kind;
    double a;
    const std::string& message;
  } cases[] = {
      {0, 1.0, lattice_msg},
      {6, 1.0, lattice_msg},
      {1, 0.0, const_msg},
      {3, -1.0, const_msg},
      {5, -2.0, const_msg},  // refused before the kind asks for c
      {1, std::nan(""), const_msg},
      {1, std::numeric_limits<double>::infinity(), const_msg},
  };
  for (const auto& c : cases) {
    TempDir dir;
    StageEnv env(dir.path());
    const Fill f = cube();
    Control control = f.control;
    control.lattice_kind = c.kind;
    control.lattice_constant = c.a;
    try {
      fill_step(control, f, env, env.console);
      ADD_FAILURE() << "no stop for kind " << c.kind << " a " << c.a;
    } catch (const Stop& s) {
      EXPECT_FALSE(s.has_text());
    }
    EXPECT_EQ(env.console.take(), c.message) << c.kind << " " << c.a;
    for (const char* f : kAtomisticFiles) EXPECT_FALSE(dir.exists(f)) << f;
  }
  // Kind 5 with c = 0.
  TempDir dir;
  StageEnv env(dir.path());
  Control control = cube().control;
  control.lattice_kind = 5;
  control.lattice_constant = 1.0;
  EXPECT_THROW(fill_step(control, cube(), env, env.console, 0.0), Stop);
  EXPECT_EQ(env.console.take(), " ERROR: c MUST NOT be 0 for type_lattice 5\n");
}

TEST(Atomistic, SolidWithoutVerticesGivesAnEmptyCell) {
  TempDir dir;
  const Filled r = fill(dir, solid_of({{{0, 0, 1}, 1.0}}, {}), 3, 1.0);
  EXPECT_EQ(dir.read("temp.all-atoms.xyz"), "");
  EXPECT_EQ(dir.read("out.atomistic-inside-gnuplot.xyz"), "");
  EXPECT_EQ(dir.read("out.atomistic-cell.cls"),
            "    0 1 1\n Titolo\n     1000.0000000000     1000.0000000000     1000.0000000000\n"
            " (3f20.10,i4)\n");
  EXPECT_TRUE(r.atoms.positions.empty());
  EXPECT_NE(r.console.find(console_line(
                " >>>>> out.atomistic-inside-gnuplot.xyz  :: file for gnuplot atomistic (used by "
                "out.atomistic-plot.plt) {",
                0, "  atoms}")),
            std::string::npos);
}

// The lattice points inside a solid counted without the filling's ranges or its
// inside test: every point of a generous block of the lattice, kept when
// n . x <= prod + 1e-5 for every plane (all test normals have components 0 or +-1).
namespace {

struct Filling {
  const char* name;
  int kind;
  double a;
  double c;  // kind 5
};

// Lattice points on a grid of a/4: which quarter-unit triples belong to the lattice.
bool on_cubic_lattice(int kind, long i, long j, long k) {
  const auto m = [](long x, long n) { return ((x % n) + n) % n; };
  const bool all_even = m(i, 2) == 0 && m(j, 2) == 0 && m(k, 2) == 0;
  const bool all_odd = m(i, 2) == 1 && m(j, 2) == 1 && m(k, 2) == 1;
  switch (kind) {
    case 1:
      return m(i, 4) == 0 && m(j, 4) == 0 && m(k, 4) == 0;
    case 2:
      return (m(i, 4) == 0 && m(j, 4) == 0 && m(k, 4) == 0) || (m(i, 4) == 2 && m(j, 4) == 2 && m(k, 4) == 2);
    case 3:
      return all_even && m(i + j + k, 4) == 0;
    case 4:
      return (all_even && m(i + j + k, 4) == 0) || (all_odd && m(i + j + k, 4) == 3);
  }
  return false;
}

std::vector<Vec3> lattice_block(const Filling& f, double reach) {
  std::vector<Vec3> points;
  if (f.kind == 5) {
    const long n = static_cast<long>(reach / std::min(f.a * 0.5, std::abs(f.c))) + 3;
    for (long p = -n; p <= n; ++p)
      for (long q = -n; q <= n; ++q)
        for (long r = -n; r <= n; ++r)
          points.push_back({p * f.a + q * f.a / 2, q * f.a * std::sqrt(3.0) / 2, r * f.c});
    return points;
  }
  const long n = static_cast<long>(4 * reach / f.a) + 4;
  for (long i = -n; i <= n; ++i)
    for (long j = -n; j <= n; ++j)
      for (long k = -n; k <= n; ++k)
        if (on_cubic_lattice(f.kind, i, j, k)) points.push_back({i * f.a / 4, j * f.a / 4, k * f.a / 4});
  return points;
}

std::vector<Vec3> brute_force_inside(const Planes& planes, const Filling& f, double reach) {
  std::vector<Vec3> inside;
  for (const Vec3& x : lattice_block(f, reach)) {
    bool in = true;
    for (size_t i = 0; i < planes.planes.size() && in; ++i) {
      const std::array<int, 3>& n = planes.planes[i].hkl;
      const double dotp = n[0] * x[0] + n[1] * x[1] + n[2] * x[2];
      in = dotp <= planes.planes[i].rhs + 1e-5;
    }
    if (in) inside.push_back(x);
  }
  return inside;
}

// Points compared to well below the lattice spacing.
std::vector<std::array<long, 3>> rounded(const std::vector<Vec3>& pts) {
  std::vector<std::array<long, 3>> r;
  for (const Vec3& p : pts)
    r.push_back({std::lround(p[0] * 1e6), std::lround(p[1] * 1e6), std::lround(p[2] * 1e6)});
  std::sort(r.begin(), r.end());
  return r;
}

// {100} at distance 2 and {111} with x + y + z <= 3.5: points lie on both kinds of face.
Fill truncated_octahedron() {
  std::vector<FillPlane> planes;
  for (int k = 0; k < 3; ++k) {
    for (int s : {1, -1}) {
      std::array<int, 3> n{0, 0, 0};
      n[k] = s;
      planes.push_back({n, 2.0});
    }
  }
  for (int sx : {1, -1})
    for (int sy : {1, -1})
      for (int sz : {1, -1}) planes.push_back({{sx, sy, sz}, 3.5});
  std::vector<Vec3> vertices;  // permutations of (+-2, +-1.5, 0)
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      if (a == b) continue;
      for (double s : {2.0, -2.0})
        for (double t : {1.5, -1.5}) {
          Vec3 p{0, 0, 0};
          p[a] = s;
          p[b] = t;
          vertices.push_back(p);
        }
    }
  return solid_of(planes, vertices);
}

// Returns the number of atoms inside.
size_t expect_filling_matches(const Fill& solid, TempDir& dir, const Filling& f, double reach) {
  const Filled r = fill(dir, solid, f.kind, f.a, f.c);
  const auto expected = rounded(brute_force_inside(solid.planes, f, reach));
  std::vector<Vec3> got;
  for (const Atom& a : atoms_of(dir.read("out.atomistic-inside-gnuplot.xyz"))) got.push_back(a.x);
  EXPECT_EQ(rounded(got), expected) << f.name;
  EXPECT_EQ(rounded(r.atoms.positions), expected) << f.name;
  EXPECT_NE(r.console.find(console_line(
                " >>>>> out.atomistic-cell.cls  :: file clsman of my atomistic cell {",
                static_cast<int>(expected.size()), "  atoms}")),
            std::string::npos)
      << f.name;
  // The count-only pass of --atoms: the same points, the same test, no file.
  const FillingLattice lat = filling_lattice(f.kind, f.a, f.c);
  EXPECT_EQ(count_inside(solid.planes, solid.solid, lat), static_cast<long long>(expected.size())) << f.name;
  return expected.size();
}

const Filling kFillings[] = {
    {"fcc a=1", 3, 1.0, 0}, {"bcc a=1", 2, 1.0, 0},     {"fcc a=0.7", 3, 0.7, 0}, {"bcc a=1.3", 2, 1.3, 0},
    {"sc a=0.6", 1, 0.6, 0}, {"diamond a=1.1", 4, 1.1, 0}, {"hex a=0.8 c=1.1", 5, 0.8, 1.1},
    {"hex a=1 c=-0.7", 5, 1.0, -0.7}, {"sc a=3", 1, 3.0, 0},
};

}  // namespace

TEST(Atomistic, TruncatedOctahedronAgreesWithIndependentCount) {
  for (const Filling& f : kFillings) {
    TempDir dir;
    EXPECT_GT(expect_filling_matches(truncated_octahedron(), dir, f, 4.0), 0u) << f.name;
  }
}

TEST(Atomistic, BoxesAwayFromTheOriginLoseNoPoint) {
  // Ends at whole multiples of a, beyond a, between 0 and a, and below 0.
  const Vec3 boxes[][2] = {
      {{2, -3, 0}, {4, -1, 0.5}},
      {{1.2, 0.3, -2.5}, {3.7, 0.9, -0.2}},
      {{-4, -4, 1}, {-2, 3, 3}},
  };
  size_t atoms = 0;
  for (const auto& box : boxes) {
    for (const Filling& f : kFillings) {
      TempDir dir;
      atoms += expect_filling_matches(box_of(box[0], box[1]), dir, f, 6.0);
    }
  }
  EXPECT_GT(atoms, 100u);
}

// Filled by rows of cells over several threads (many chunks of rows at these lattice constants), the cell file
// in chunks of lines (in file order and sorted by z), or without the scratch file: the same files, console and
// atoms as on one thread.
TEST(Atomistic, ThreadsAndNoScratchKeepEveryByte) {
  const Filling cases[] = {{"diamond a=0.15", 4, 0.15, 0}, {"hex a=0.12 c=0.2", 5, 0.12, 0.2}};
  for (const Filling& f : cases) {
    Fill solid = truncated_octahedron();
    solid.control.sort_atoms = f.kind == 5 ? 1 : 0;
    TempDir one;
    const Filled want = fill(one, solid, f.kind, f.a, f.c, 1);
    ASSERT_GT(lines_of(one.read("temp.all-atoms.xyz")).size(), 50000u) << f.name;  // more than one chunk of rows
    ASSERT_GT(want.atoms.positions.size(), 17000u) << f.name;  // and of cell lines
    for (const auto& [threads, scratch] : {std::pair{2u, true}, {15u, true}, {15u, false}}) {
      TempDir dir;
      const Filled got = fill(dir, solid, f.kind, f.a, f.c, threads, scratch);
      EXPECT_EQ(got.console, want.console) << f.name << threads;
      EXPECT_EQ(got.atoms.positions, want.atoms.positions) << f.name << threads;
      EXPECT_EQ(got.atoms.order, want.atoms.order) << f.name << threads;
      for (const char* name : kAtomisticFiles) {
        if (!scratch && std::string(name).starts_with("temp.")) {
          EXPECT_FALSE(std::filesystem::exists(dir.path() / name)) << f.name;
          continue;
        }
        EXPECT_TRUE(dir.read(name) == one.read(name)) << f.name << " " << name << " threads " << threads;
      }
    }
  }
}

// The room for the point file is asked for only when the file is written: without the scratch files a filling
// whose tried points would fill no disk goes ahead. Cells that cannot be counted stop it either way.
TEST(Atomistic, RoomForTheTriedPointsOnlyWithTheScratchFiles) {
  TempDir dir;
  StageEnv env(dir.path());
  CellRanges huge;
  for (int k = 0; k < 3; ++k) {
    huge.lo[k] = -5000;
    huge.hi[k] = 5000;  // 1e12 cells: 256 TB of points
  }
  try {
    check_atom_room(huge, 4, env.dir, true);
    ADD_FAILURE() << "no stop";
  } catch (const Stop& s) {
    EXPECT_EQ(s.text().rfind("temp.all-atoms.xyz: the run would write 4001200120004 records, about 256076807680256 bytes", 0), 0u)
        << s.text();
  }
  EXPECT_NO_THROW(check_atom_room(huge, 4, env.dir, false));
  CellRanges uncountable = huge;
  uncountable.hi[1] = 9007199254740992LL;  // held at 2^53
  for (bool scratch : {true, false})
    EXPECT_THROW(check_atom_room(uncountable, 4, env.dir, scratch), Stop) << scratch;
  EXPECT_FALSE(dir.exists("temp.all-atoms.xyz"));
}
