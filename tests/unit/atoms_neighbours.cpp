// Neighbour counts against ASE's neighbour list on the same atoms and cutoff.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "lattice_points.hpp"
#include "tavex/sites.hpp"
#include "test_support.hpp"

using namespace tavex;
using namespace tavex::test;

namespace {

struct Filling {
  const char* name;
  Lattice3 lattice;
  std::vector<Face> faces;
  int range;
};

std::vector<Face> join(std::vector<Face> a, const std::vector<Face>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Filling> fillings() {
  const double a = 0.408;
  return {
      {"fcc truncated octahedron", cubic_lattice("fcc", a), join(family(1, 1, 1, 1.3), family(1, 0, 0, 1.5)), 6},
      {"bcc rhombic dodecahedron", cubic_lattice("bcc", 0.33), family(1, 1, 0, 1.0), 6},
      {"sc cube cut by {111}", cubic_lattice("sc", 0.25), join(family(1, 0, 0, 1.0), family(1, 1, 1, 1.4)), 6},
      {"diamond octahedron", cubic_lattice("diamond", 0.543), family(1, 1, 1, 1.2), 4},
      {"hexagonal prism c = 1.6 a", hexagonal_lattice(0.3, 0.48), join(family(1, 0, 0, 1.0), family(0, 0, 1, 0.9, false)), 6},
      {"hexagonal c = a", hexagonal_lattice(0.3, 0.3), join(family(1, 1, 1, 1.0), family(0, 1, 0, 0.7, false)), 7},
  };
}

std::vector<int> ase_counts(const TempDir& dir, const std::vector<P3>& pos, double cutoff) {
  std::ostringstream text;
  text.precision(17);
  for (const P3& p : pos) text << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
  dir.write("positions.txt", text.str());
  std::ostringstream cmd;
  cmd.precision(17);
  cmd << "/usr/bin/python3 " << TAVEX_SOURCE_DIR << "/tests/support/ase_neighbour_counts.py " << (dir / "positions.txt")
      << ' ' << cutoff << ' ' << (dir / "counts.txt");
  EXPECT_EQ(std::system(cmd.str().c_str()), 0) << cmd.str();
  std::vector<int> out;
  std::istringstream in(dir.read("counts.txt"));
  for (int n; in >> n;) out.push_back(n);
  return out;
}

}  // namespace

TEST(NeighbourCounts, EqualAseOnLatticeFillings) {
  for (const Filling& f : fillings()) {
    SCOPED_TRACE(f.name);
    TempDir dir;
    const std::vector<P3> pos = points_inside(f.lattice, f.faces, f.range);
    ASSERT_GT(pos.size(), 100u);
    const LatticeFacts facts = lattice_facts(f.lattice.vectors, f.lattice.basis);
    const std::vector<int> ours = neighbour_counts(pos, facts.cutoff);
    const std::vector<int> ase = ase_counts(dir, pos, facts.cutoff);
    ASSERT_EQ(ase.size(), pos.size());
    int differ = 0;
    for (size_t i = 0; i < pos.size(); ++i) differ += ours[i] != ase[i];
    EXPECT_EQ(differ, 0);
    // The filling holds bulk atoms, so the cutoff and the bulk count agree with the counts.
    EXPECT_EQ(*std::max_element(ours.begin(), ours.end()), facts.bulk_count);
  }
}

TEST(NeighbourCounts, SameCountsForAnyThreadCountAndSparseAtoms) {
  // Two lattice clusters far apart: the grid widens its cells instead of growing with the gap.
  std::vector<P3> pos = points_inside(cubic_lattice("fcc", 1.0), family(1, 1, 1, 6.0), 12);
  const size_t half = pos.size();
  for (size_t i = 0; i < half; ++i) pos.push_back({pos[i][0] + 1e7, pos[i][1], pos[i][2] - 3e6});
  const std::vector<int> one = neighbour_counts(pos, 0.85);
  for (unsigned t : {2u, 7u, 0u}) EXPECT_EQ(neighbour_counts(pos, 0.85, t), one) << t << " threads";
  for (size_t i = 0; i < half; ++i) ASSERT_EQ(one[i], one[i + half]);
  EXPECT_EQ(*std::max_element(one.begin(), one.end()), 12);
}

TEST(NeighbourCounts, EdgeCases) {
  EXPECT_TRUE(neighbour_counts({}, 1.0).empty());
  EXPECT_EQ(neighbour_counts({{0, 0, 0}, {0.5, 0, 0}}, 0.0), (std::vector<int>{0, 0}));
  // Coincident atoms are neighbours of each other, not of themselves; the cutoff is strict.
  EXPECT_EQ(neighbour_counts({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, 1.0), (std::vector<int>{1, 1, 0}));
  EXPECT_THROW(neighbour_counts({{0, 0, 0}}, std::nan("")), std::invalid_argument);
  EXPECT_THROW(neighbour_counts({{0, 0, 0}, {INFINITY, 0, 0}}, 1.0), std::invalid_argument);
}
