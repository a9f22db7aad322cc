// The closing steps of the filling: ordering the inside atoms by falling z, and the cell file.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "io/errors.hpp"
#include "io/fixed_format.hpp"
#include "io/free_format.hpp"
#include "legacy/legacy.hpp"
#include "tavex/atoms.hpp"
#include "test_support.hpp"

using namespace tavex;
using namespace tavex::test;

namespace {

struct Atom {
  double x, y, z;
};

// The atom files of the given atoms, in the filling's order, with the rows ordered by falling z when `sort` (as the
// filling orders them); returns the cell file. The console is the cell file's part of the files' lines.
std::string cell_of(const TempDir& dir, int sort, const std::vector<Atom>& atoms, std::string* console = nullptr,
                    size_t* notes = nullptr) {
  Atoms inside;
  inside.filled = true;
  inside.lattice = filling_lattice(1, 1.0);
  for (const Atom& a : atoms) inside.positions.push_back({a.x, a.y, a.z});
  if (sort != 0) inside.order = falling_z_order(inside.positions.data()->data() + 2, 3, atoms.size());
  StageEnv env(dir.path());
  write_atom_files(inside, sort, env.dir, env.console, 1);
  const std::string text = env.console.take();
  const std::string plot_line = " >>>>> out.atomistic-plot.plt  :: to plot in gnuplot the atomistic cell\n";
  if (console) *console = text.substr(text.find(plot_line) + plot_line.size());
  if (notes) *notes = env.notes.noted().size();
  return dir.read("out.atomistic-cell.cls");
}

const char* const kHead =
    " Titolo\n"
    "     1000.0000000000     1000.0000000000     1000.0000000000\n"
    " (3f20.10,i4)\n";

}  // namespace

TEST(AtomisticCell, SortsByFallingZKeepingTiesInFileOrder) {
  // z = 1, 3, 2 in file order, a tie at 3 and at 2, and one far below -1e9.
  const std::vector<Atom> atoms = {
      {1, 0, 1}, {2, 0, 3}, {3, 0, 2}, {4, 0, 3}, {5, 0, -2e9}, {6, 0, 2},
  };
  struct Case {
    int sort;
    const char* message;
    std::vector<int> order;  // by x
  } cases[] = {
      {1, " .... Sorting atoms in the file for z coordinate (it may take a while) ...", {2, 4, 3, 6, 1, 5}},
      {0, " .... Atoms NOT sorted in z !", {1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string console;
    const auto lines = lines_of(cell_of(dir, c.sort, atoms, &console));
    ASSERT_EQ(lines.size(), 4u + atoms.size());
    EXPECT_EQ(lines[0], "    6 1 1");
    for (size_t r = 0; r < atoms.size(); ++r) {
      const Atom& a = atoms[static_cast<size_t>(c.order[r] - 1)];
      // Identified by x (z = -2e9 does not fit its field and is written in full: the line grows by the
      // overflow); every atom of the legacy lattices is of type 1.
      char x_and_type[40];
      std::snprintf(x_and_type, sizeof x_and_type, "%20.10f%4d", a.x, 1);
      const size_t n = lines[4 + r].size();
      EXPECT_EQ(lines[4 + r].substr(0, 20) + lines[4 + r].substr(n - 4), x_and_type) << c.sort << " row " << r;
    }
    TextBuffer count;
    free_line(count, " >>>>> out.atomistic-cell.cls  :: file clsman of my atomistic cell {", 6, "  atoms}");
    std::string expected = "\n";
    expected.append(c.message).append("\n").append(count.take());
    EXPECT_EQ(console, expected);
  }
}

TEST(AtomisticCell, FixedColumnsAndACountWrittenInFull) {
  TempDir dir;
  EXPECT_EQ(cell_of(dir, 0, {{1.5, -0.25, 12345.678901234}, {-2.0, 1e-11, 3}}),
            "    2 1 1\n" + std::string(kHead) +
                "        1.5000000000       -0.2500000000    12345.6789012340   1\n"
                "       -2.0000000000        0.0000000000        3.0000000000   1\n");

  std::vector<Atom> many(123456, Atom{0.5, 0.5, 0.5});
  size_t notes = 0;
  const auto lines = lines_of(cell_of(dir, 0, many, nullptr, &notes));
  ASSERT_EQ(lines.size(), 4u + many.size());  // every atom written all the same
  EXPECT_EQ(lines[0], " 123456 1 1");
  EXPECT_EQ(notes, 1u);
  EXPECT_EQ(lines.back(), "        0.5000000000        0.5000000000        0.5000000000   1");
}

TEST(AtomisticCell, AtomLinesMatchTheFixedFormat) {
  const std::vector<Atom> atoms = {
      {-1e-12, 0.00000000005, 0.00000000015},  // -0.0000000000 and the rounding of halves
      {123456789.5, -12345678.25, -123456789.0},  // the widest that fit, and values written in full
      {1.0 / 3.0, -2.0 / 3.0, 1e300},
  };
  TempDir dir;
  const auto lines = lines_of(cell_of(dir, 0, atoms));
  ASSERT_EQ(lines.size(), 4u + atoms.size());
  static const Format atom_line("(3f20.10,i4)");
  OverflowNotes notes;
  for (size_t r = 0; r < atoms.size(); ++r) {
    TextBuffer o;
    o.set_notes(&notes);  // as on a result file: a value too wide is written in full
    atom_line.write(o, {atoms[r].x, atoms[r].y, atoms[r].z, 1}, false);
    EXPECT_EQ(lines[4 + r], o.take()) << r;
  }
}

namespace {

// The order by repeated search of the highest remaining z, the first in file
// order among equals.
std::vector<std::uint32_t> selection_order(const std::vector<double>& z) {
  std::vector<std::uint32_t> order;
  std::vector<bool> taken(z.size(), false);
  for (size_t r = 0; r < z.size(); ++r) {
    size_t best = z.size();
    for (size_t i = 0; i < z.size(); ++i)
      if (!taken[i] && (best == z.size() || z[i] > z[best])) best = i;
    taken[best] = true;
    order.push_back(static_cast<std::uint32_t>(best));
  }
  return order;
}

}  // namespace

TEST(FallingZOrder, CountingAndComparisonSortsAgreeWithSelection) {
  std::mt19937 rng(11);
  const double few[] = {-1.0, 0.0, -0.0, 2.5, 1e-9, -3e9, 7.0};
  std::uniform_real_distribution<double> any(-50.0, 50.0);
  std::vector<double> layered(1500), distinct(1500);
  for (double& z : layered) z = few[rng() % 7];
  for (double& z : distinct) z = any(rng);
  for (size_t i = 0; i < 300; ++i) distinct[rng() % distinct.size()] = distinct[i];  // some ties
  for (const auto* z : {&layered, &distinct}) {
    const auto expected = selection_order(*z);
    for (size_t max_layers : {kMaxZLayers, size_t{0}, size_t{5}}) {
      EXPECT_EQ(falling_z_order(z->data(), 1, z->size(), max_layers), expected) << max_layers;
    }
  }
  // Counted on several threads, range after range: the same order, also when the ranges hold few keys each
  // but more than max_layers together (8 threads, max_layers 10: six keys a range, twelve in all; the
  // comparison sort takes over).
  std::vector<double> big(300000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = few[(i * 7 + i / 1000) % 7] + (i < 150000 ? 0.0 : 0.5);
  std::vector<std::uint32_t> big_expected(big.size());
  std::iota(big_expected.begin(), big_expected.end(), 0u);
  std::stable_sort(big_expected.begin(), big_expected.end(), [&](auto p, auto q) { return big[p] > big[q]; });
  for (size_t max_layers : {kMaxZLayers, size_t{10}, size_t{14}})
    for (unsigned threads : {1u, 3u, 8u})
      EXPECT_EQ(falling_z_order(big.data(), 1, big.size(), max_layers, threads), big_expected)
          << max_layers << " " << threads;
  // A NaN goes last, in file order with the lowest values.
  const double with_nan[] = {1.0, std::nan(""), -std::numeric_limits<double>::infinity(), 2.0, std::nan("")};
  for (size_t max_layers : {kMaxZLayers, size_t{0}})
    EXPECT_EQ(falling_z_order(with_nan, 1, 5, max_layers), (std::vector<std::uint32_t>{3, 0, 1, 2, 4}));
  // Keys with a stride: the z of x, y, z records.
  const double records[] = {0, 0, 1, 9, 9, 3, 5, 5, 2};
  EXPECT_EQ(falling_z_order(records + 2, 3, 3), (std::vector<std::uint32_t>{1, 2, 0}));
}
