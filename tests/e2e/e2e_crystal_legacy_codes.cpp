// The point groups against the legacy multiplicity codes, as the program expands them into
// out.normals-multiplicity.txt: m-3m on one family per form is the union of the hand-split
// code 0 / -1 families, 4mm is code 0 and 4/mmm is code -1.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tavex/crystal.hpp"
#include "test_support.hpp"

using namespace tavex;
using tavex::test::TempDir;

namespace {

struct CodedFamily {
  Hkl hkl;
  int code;
};

// The planes the program expands the families into, in its order. A large octahedron closes
// the solid without cutting it; its eight planes are left out.
std::vector<Hkl> legacy_planes(const std::vector<CodedFamily>& families) {
  TempDir d;
  std::ostringstream facets;
  facets << families.size() + 1 << "   hand-split forms\n";
  for (const CodedFamily& f : families)
    facets << "S " << f.hkl[0] << ' ' << f.hkl[1] << ' ' << f.hkl[2] << " w 1.0 x " << f.code << '\n';
  facets << "S 1 1 1 w 100.0 x -1\n";
  d.write("forms.facets", facets.str());
  d.write("Input_TAVEX.input", test::control_file("forms.facets"));
  const test::RunResult r = test::run_tavex(d.path());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::vector<Hkl> out;
  const std::vector<std::string> lines = test::lines_of(d.read("out.normals-multiplicity.txt"));
  for (size_t i = 1; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    std::string letter;
    Hkl n{};
    in >> letter >> n[0] >> n[1] >> n[2];
    out.push_back(n);
  }
  EXPECT_GE(out.size(), 8u);
  out.resize(out.size() - 8);
  return out;
}

std::set<Hkl> as_set(const std::vector<Hkl>& v) { return {v.begin(), v.end()}; }

}  // namespace

TEST(CrystalLegacyCodes, CubicFormsAreTheHandSplitFamilies) {
  struct Case {
    Hkl form;
    std::vector<CodedFamily> hand_split;
  } cases[] = {
      {{1, 0, 0}, {{{1, 0, 0}, 0}, {{0, 0, 1}, -1}}},
      {{1, 1, 0}, {{{1, 1, 0}, 0}, {{1, 0, 1}, -1}}},
      {{1, 1, 1}, {{{1, 1, 1}, -1}}},
      {{2, 1, 0}, {{{2, 1, 0}, 0}, {{2, 0, 1}, -1}, {{1, 0, 2}, -1}}},
      {{2, 1, 1}, {{{2, 1, 1}, -1}, {{1, 1, 2}, -1}}},
  };
  const CrystalLattice cubic = parse_lattice("cubic:1");
  const PointGroup g = point_group("m-3m");
  check_group_fits(g, cubic);
  for (const auto& c : cases) {
    const std::vector<Hkl> legacy = legacy_planes(c.hand_split);
    const std::vector<Hkl> o = orbit(g, c.form);
    EXPECT_EQ(as_set(o), as_set(legacy)) << c.form[0] << c.form[1] << c.form[2];
    EXPECT_EQ(o.size(), legacy.size());  // the hand split repeats no plane
  }
}

TEST(CrystalLegacyCodes, FourMmIsCodeZeroAndFourOverMmmIsCodeMinusOne) {
  const std::vector<Hkl> indices{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 2}, {1, 0, 2},
                                 {2, 1, 0}, {1, 1, 2}, {1, 2, 3}, {2, -2, 1}, {3, -1, -2}};
  for (const auto& [symbol, code] : {std::pair<std::string, int>{"4mm", 0}, {"4/mmm", -1}}) {
    const PointGroup g = point_group(symbol);
    for (const Hkl& hkl : indices) {
      // (h -h l) comes out of the code with repeated planes (later marked as copies): compare sets.
      EXPECT_EQ(as_set(orbit(g, hkl)), as_set(legacy_planes({{hkl, code}}))) << symbol << " " << hkl[0] << hkl[1] << hkl[2];
    }
  }
}
