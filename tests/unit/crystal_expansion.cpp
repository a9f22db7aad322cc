// Classification of the families and their expansion into the plane set.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "symmetry/symmetry.hpp"
#include "test_support.hpp"
#include "io/errors.hpp"

using namespace tavex;
using tavex::test::TempDir;

namespace {

struct FamilySpec {
  char type;
  int h, k, l;
  double w;
  int code;
};

struct Expanded {
  Inputs inputs;
  Planes planes;
  std::string console;
  int base_planes = 0;
};

// Classifies the families as the facet reader does (the first `leading_bases` as leading base families) and
// expands them.
Expanded expand(const TempDir& d, const std::vector<FamilySpec>& fams, int leading_bases = 0) {
  test::StageEnv env(d.path());
  Expanded e;
  for (size_t i = 0; i < fams.size(); ++i) {
    const FamilySpec& s = fams[i];
    Family f;
    f.type = s.type;
    f.hkl = {s.h, s.k, s.l};
    f.w = s.w;
    f.code = s.code;
    multiplicity(f, static_cast<int>(i) + 1, static_cast<int>(i) < leading_bases, e.base_planes, env.console);
    e.inputs.families.push_back(f);
  }
  e.planes = sistema_multiplicity(e.inputs, env.dir, env.console);
  e.console = env.console.take_memory();
  return e;
}

std::vector<std::array<int, 3>> normals(const Expanded& e) {
  std::vector<std::array<int, 3>> out;
  for (const Plane& p : e.planes.planes) out.push_back(p.hkl);
  return out;
}

}  // namespace

TEST(Expansion, EveryRuleInItsOrder) {
  using N = std::vector<std::array<int, 3>>;
  struct Case {
    FamilySpec f;
    int rule;
    N expected;
  } cases[] = {
      {{'S', 1, 2, 3, 1, 1}, 1, {{1, 2, 3}}},
      {{'S', 1, 2, 3, 1, 2}, 2, {{1, 2, 3}, {-1, -2, 3}}},
      {{'S', 0, 3, 5, 1, 4}, 4, {{0, 3, 5}, {0, -3, 5}, {0, -3, 5}, {0, 3, 5}}},
      {{'S', 0, 0, 1, 1, 4}, 4, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
      {{'S', 0, 0, 1, 1, 0}, 1, {{0, 0, 1}}},
      {{'S', 1, 1, 0, 1, 0}, 4, {{1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}}},
      {{'S', 0, 1, 1, 1, 0}, 93, {{0, 1, 1}, {0, -1, 1}, {1, 0, 1}, {-1, 0, 1}}},
      {{'S', 2, 0, 5, 1, 0}, 94, {{2, 0, 5}, {-2, 0, 5}, {0, 2, 5}, {0, -2, 5}}},
      {{'S', 1, 2, 3, 1, 0}, 95, {{1, 2, 3}, {1, -2, 3}, {-1, 2, 3}, {-1, -2, 3}, {2, 1, 3}, {2, -1, 3}, {-2, 1, 3}, {-2, -1, 3}}},
      {{'S', 2, -2, 1, 1, 0}, 95, {{2, -2, 1}, {2, 2, 1}, {-2, -2, 1}, {-2, 2, 1}, {-2, 2, 1}, {-2, -2, 1}, {2, 2, 1}, {2, -2, 1}}},
      {{'S', 0, 0, 1, 1, -1}, 11, {{0, 0, 1}, {0, 0, -1}}},
      {{'S', 1, 1, 1, 1, -1}, 14, {{1, 1, 1}, {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}}},
      {{'S', 0, 1, 2, 1, -1}, 103, {{0, 1, 2}, {0, -1, 2}, {1, 0, 2}, {-1, 0, 2}, {0, 1, -2}, {0, -1, -2}, {1, 0, -2}, {-1, 0, -2}}},
      {{'S', 1, 0, 2, 1, -1}, 104, {{1, 0, 2}, {-1, 0, 2}, {0, 1, 2}, {0, -1, 2}, {1, 0, -2}, {-1, 0, -2}, {0, 1, -2}, {0, -1, -2}}},
      {{'S', 1, 2, 0, 1, -1}, 95, {{1, 2, 0}, {1, -2, 0}, {-1, 2, 0}, {-1, -2, 0}, {2, 1, 0}, {2, -1, 0}, {-2, 1, 0}, {-2, -1, 0}}},
      {{'S', 1, 1, 0, 1, -1}, 4, {{1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}}},
      {{'S', 0, 1, 0, 1, -1}, 93, {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}}},
      {{'S', 1, 0, 0, 1, -1}, 94, {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}}},
  };
  for (const auto& c : cases) {
    TempDir d;
    const Expanded e = expand(d, {c.f});
    EXPECT_EQ(normals(e), c.expected) << c.f.h << c.f.k << c.f.l << " code " << c.f.code;
    ASSERT_EQ(e.inputs.families.size(), 1u);
    EXPECT_EQ(e.inputs.families[0].plane_count, static_cast<int>(c.expected.size()));
    EXPECT_EQ(e.inputs.families[0].rule, c.rule);
  }
  TempDir d;
  const Expanded e = expand(d, {{'S', 1, 2, 3, 1, -1}});
  ASSERT_EQ(e.planes.planes.size(), 16u);
  EXPECT_EQ(normals(e).back(), (std::array<int, 3>{-2, -1, -3}));
}

TEST(Expansion, FamiliesInOrderWithTheirValuesAndThePlaneList) {
  TempDir d;
  const Expanded e = expand(d, {{'B', 0, 0, 1, 0.5, 1}, {'B', 1, 1, 1, 1.25, -1}, {'S', 1, 0, 0, 3.0, 0}}, 2);
  ASSERT_EQ(e.planes.planes.size(), 13u);
  EXPECT_EQ(normals(e)[1], (std::array<int, 3>{1, 1, 1}));
  EXPECT_EQ(normals(e)[8], (std::array<int, 3>{-1, 1, -1}));
  EXPECT_EQ(normals(e)[12], (std::array<int, 3>{0, -1, 0}));
  for (size_t p = 0; p < 13; ++p) {
    const Plane& q = e.planes.planes[p];
    EXPECT_EQ(q.type, p < 9 ? 'B' : 'S');
    EXPECT_EQ(q.w, p == 0 ? 0.5 : (p < 9 ? 1.25 : 3.0));
    EXPECT_EQ(q.family, p == 0 ? 0 : (p < 9 ? 1 : 2));
  }
  // Leading base families: the (n n l) one prints num_base, the code-1 one does not.
  const std::string& console = e.console;
  EXPECT_EQ(e.base_planes, 9);
  EXPECT_EQ(console,
            " num_base =  9\n\n  >>>>> out.normals-multiplicity.txt :: Normals with their explicit multiplicity\n"
            " --------------------------------------------------------------------------------\n");
  const auto lines = test::lines_of(d.read("out.normals-multiplicity.txt"));
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], " 13");
  EXPECT_EQ(lines[1], " B    0    0    1  w    0.50000  x 1  == normali(    1,:)");
  EXPECT_EQ(lines[2], " B    1    1    1  w    1.25000  x 1  == normali(    2,:)");
  EXPECT_EQ(lines[13], " S    0   -1    0  w    3.00000  x 1  == normali(   13,:)");
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 57u);
}

TEST(Expansion, SixDigitPlaneNumberIsWrittenInFull) {
  TempDir d;
  std::vector<FamilySpec> fams(6250, FamilySpec{'S', 1, 2, 3, 1, -1});  // 100000 planes
  expand(d, fams);
  const std::string text = d.read("out.normals-multiplicity.txt");
  EXPECT_NE(text.find(" == normali(99999,:)\n"), std::string::npos);
  EXPECT_NE(text.find(" == normali( 100000,:)\n"), std::string::npos);
}

TEST(Multiplicity, BadCodeStopsWithTheLineInThreeColumns) {
  TempDir d;
  for (int code : {3, -2, 8}) {
    OutFile console;
    Family f;
    f.hkl = {1, 0, 0};
    f.code = code;
    int base_planes = 0;
    EXPECT_THROW(multiplicity(f, 4, true, base_planes, console), Stop);
    EXPECT_EQ(console.take_memory(), "ERROR : see file \"Wulff.input\" at line   5 after \"x n\" !!!!!!!!\n\n");
    EXPECT_EQ(base_planes, 0);
    EXPECT_EQ(f.plane_count, 0);
  }
}
