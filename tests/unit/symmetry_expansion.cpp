// Classification of the families and their expansion into the plane set.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "symmetry/symmetry.hpp"
#include "test_support.hpp"
#include "textio/errors.hpp"

using namespace tavex;
using tavex::test::TempDir;

namespace {

struct Family {
  char type;
  int h, k, l;
  double w;
  int code;
};

// Fills the family arrays as the facet reader leaves them and runs both stages.
Variables expand(const TempDir& d, const std::vector<Family>& fams, int num_base_letto = 0) {
  Variables v = test::variables_in(d.path());
  const size_t n = fams.size();
  v.normali_letti.reserve_rows(n, 3);
  v.esup_letti.reserve_rows(n);
  v.prod_letti.reserve_rows(n);
  v.type_surf_letti.reserve_rows(n);
  v.volte.reserve_rows(n);
  v.codice.reserve_rows(n);
  v.gruppi.reserve_rows(n);
  for (size_t i = 1; i <= n; ++i) {
    const Family& f = fams[i - 1];
    v.normali_letti(i, 1) = f.h;
    v.normali_letti(i, 2) = f.k;
    v.normali_letti(i, 3) = f.l;
    v.esup_letti(i) = f.w;
    v.prod_letti(i) = 2 * f.w;
    v.type_surf_letti(i) = f.type;
    v.volte(i) = f.code;
    multiplicity(v, static_cast<int>(i), v.num, num_base_letto);
  }
  sistema_multiplicity(v, static_cast<int>(n), v.num);
  return v;
}

std::vector<std::array<int, 3>> normals(const Variables& v) {
  std::vector<std::array<int, 3>> out;
  for (size_t p = 1; p <= v.normali.rows(); ++p) out.push_back({v.normali(p, 1), v.normali(p, 2), v.normali(p, 3)});
  return out;
}

}  // namespace

TEST(Expansion, EveryRuleInItsOrder) {
  using N = std::vector<std::array<int, 3>>;
  struct Case {
    Family f;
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
    Variables v = expand(d, {c.f});
    EXPECT_EQ(normals(v), c.expected) << c.f.h << c.f.k << c.f.l << " code " << c.f.code;
    ASSERT_EQ(v.gruppi.size(), 1u);
    EXPECT_EQ(v.gruppi(1), static_cast<int>(c.expected.size()));
    EXPECT_EQ(v.codice.size(), 0u);  // released
  }
  TempDir d;
  Variables v = expand(d, {{'S', 1, 2, 3, 1, -1}});
  ASSERT_EQ(v.normali.rows(), 16u);
  EXPECT_EQ(normals(v).back(), (std::array<int, 3>{-2, -1, -3}));
}

TEST(Expansion, FamiliesInOrderWithTheirValuesAndThePlaneList) {
  TempDir d;
  Variables v = expand(d, {{'B', 0, 0, 1, 0.5, 1}, {'B', 1, 1, 1, 1.25, -1}, {'S', 1, 0, 0, 3.0, 0}}, 2);
  ASSERT_EQ(v.normali.rows(), 13u);
  EXPECT_EQ(normals(v)[1], (std::array<int, 3>{1, 1, 1}));
  EXPECT_EQ(normals(v)[8], (std::array<int, 3>{-1, 1, -1}));
  EXPECT_EQ(normals(v)[12], (std::array<int, 3>{0, -1, 0}));
  for (size_t p = 1; p <= 13; ++p) {
    EXPECT_EQ(v.type_surf(p), p <= 9 ? 'B' : 'S');
    EXPECT_EQ(v.esup(p), p == 1 ? 0.5 : (p <= 9 ? 1.25 : 3.0));
    EXPECT_EQ(v.prod(p), 2 * v.esup(p));
  }
  // Leading base families: the (n n l) one prints num_base, the code-1 one does not.
  const std::string console = v.console.take_memory();
  EXPECT_EQ(v.num_base, 9);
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

TEST(Expansion, SixDigitPlaneNumberFillsItsFieldWithAsterisks) {
  TempDir d;
  std::vector<Family> fams(6250, Family{'S', 1, 2, 3, 1, -1});  // 100000 planes
  Variables v = expand(d, fams);
  const std::string text = d.read("out.normals-multiplicity.txt");
  EXPECT_NE(text.find(" == normali(99999,:)\n"), std::string::npos);
  EXPECT_NE(text.find(" == normali(*****,:)\n"), std::string::npos);
}

TEST(Multiplicity, BadCodeStopsWithTheLineInThreeColumns) {
  TempDir d;
  for (int code : {3, -2, 8}) {
    Variables v = test::variables_in(d.path());
    v.normali_letti.reserve_rows(4, 3);
    v.volte.reserve_rows(4);
    v.codice.reserve_rows(4);
    v.gruppi.reserve_rows(4);
    v.normali_letti(4, 1) = 1;
    v.volte(4) = code;
    int num = 0;
    EXPECT_THROW(multiplicity(v, 4, num, 0), Stop);
    EXPECT_EQ(v.console.take_memory(), "ERROR : see file \"Wulff.input\" at line   5 after \"x n\" !!!!!!!!\n\n");
    EXPECT_EQ(num, 0);
  }
}
