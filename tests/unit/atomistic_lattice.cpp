// Lattice vectors and bases, and the inside test used by the filling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "atomistic/atomistic.hpp"
#include "atomistic/atomistic_parts.hpp"
#include "test_support.hpp"
#include "textio/errors.hpp"

using namespace tavex;
using tavex::test::StandardInput;
using tavex::test::TempDir;
using tavex::test::variables_in;

namespace {

struct Plane {
  int h, k, l;
  double prod;
  char letter;
};

void set_planes(Variables& v, const std::vector<Plane>& planes) {
  v.normali.reserve_rows(planes.size(), 3);
  v.prod.reserve_rows(planes.size());
  v.type_surf.reserve_rows(planes.size());
  for (size_t i = 0; i < planes.size(); ++i) {
    v.normali(i + 1, 1) = planes[i].h;
    v.normali(i + 1, 2) = planes[i].k;
    v.normali(i + 1, 3) = planes[i].l;
    v.prod(i + 1) = planes[i].prod;
    v.type_surf(i + 1) = planes[i].letter;
  }
}

std::vector<Vec3> basis_rows(const Variables& v) {
  std::vector<Vec3> rows;
  for (size_t b = 1; b <= v.posizbase.rows(); ++b)
    rows.push_back({v.posizbase(b, 1), v.posizbase(b, 2), v.posizbase(b, 3)});
  return rows;
}

}  // namespace

TEST(PrimitiveVectors, CubicKindsKeepTheirBasisOrder) {
  struct Case {
    int kind;
    double a;
    std::vector<Vec3> rows;
  } cases[] = {
      {1, 1.5, {{0, 0, 0}}},
      {2, 2.0, {{0, 0, 0}, {1, 1, 1}}},
      {3, 2.0, {{0, 0, 0}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}}},
      {4, 4.0, {{0, 0, 0}, {2, 2, 0}, {0, 2, 2}, {2, 0, 2}, {1, 1, 1}, {3, 3, 1}, {1, 3, 3}, {3, 1, 3}}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    Variables v = variables_in(dir.path());
    Vec3 p1, p2, p3;
    int K = 0;
    primitive_vectors(v, c.kind, c.a, p1, p2, p3, K);
    EXPECT_EQ(K, static_cast<int>(c.rows.size())) << c.kind;
    EXPECT_EQ(basis_rows(v), c.rows) << c.kind;
    EXPECT_EQ(p1, (Vec3{c.a, 0, 0})) << c.kind;
    EXPECT_EQ(p2, (Vec3{0, c.a, 0})) << c.kind;
    EXPECT_EQ(p3, (Vec3{0, 0, c.a})) << c.kind;
    EXPECT_EQ(v.console.take_memory(), "") << c.kind;
  }
}

TEST(PrimitiveVectors, HexagonalAsksForCAndPutsOneAtomAtEachPoint) {
  TempDir dir;
  Variables v = variables_in(dir.path());
  StandardInput in("  3\n");
  v.standard_input = in.get();
  Vec3 p1, p2, p3;
  int K = 0;
  primitive_vectors(v, 5, 2.0, p1, p2, p3, K);
  EXPECT_EQ(p1, (Vec3{2, 0, 0}));
  EXPECT_EQ(p2, (Vec3{1, 1.7320508075688772, 0}));
  EXPECT_EQ(p3, (Vec3{0, 0, 3}));
  EXPECT_EQ(K, 1);
  EXPECT_EQ(basis_rows(v), (std::vector<Vec3>{{0, 0, 0}}));
  EXPECT_EQ(v.console.take_memory(), " Dammi spostamento c:\n");
}

TEST(PrimitiveVectors, BadKindOrBadCStops) {
  TempDir dir;
  for (int kind : {0, 6, -1}) {
    Variables v = variables_in(dir.path());
    Vec3 p1, p2, p3;
    int K = 0;
    try {
      primitive_vectors(v, kind, 1.0, p1, p2, p3, K);
      ADD_FAILURE() << "no stop for kind " << kind;
    } catch (const Stop& s) {
      EXPECT_FALSE(s.has_text());
    }
    EXPECT_EQ(v.console.take_memory(), " ERROR: type_lattice must be 1, 2, 3, 4 or 5 in «Input_TAVEX.input»\n");
  }
  {
    Variables v = variables_in(dir.path());
    StandardInput in("0.0\n");
    v.standard_input = in.get();
    Vec3 p1, p2, p3;
    int K = 0;
    EXPECT_THROW(primitive_vectors(v, 5, 1.0, p1, p2, p3, K), Stop);
    EXPECT_EQ(v.console.take_memory(), " Dammi spostamento c:\n ERROR: c MUST NOT be 0 for type_lattice 5\n");
  }
  for (const char* text : {"", "three\n", "nan\n"}) {
    Variables v = variables_in(dir.path());
    StandardInput in(text);
    v.standard_input = in.get();
    Vec3 p1, p2, p3;
    int K = 0;
    EXPECT_THROW(primitive_vectors(v, 5, 1.0, p1, p2, p3, K), FileError) << text;
  }
}

TEST(PointInsideAtomistic, SlackIsAlongTheLastNonZeroAxis) {
  struct Case {
    Plane plane;
    Vec3 point;
    bool inside;
  } cases[] = {
      {{0, 0, 1, 1.0, 'S'}, {5, 5, 1 + 0.5e-5}, true},
      {{0, 0, 1, 1.0, 'S'}, {5, 5, 1 + 2e-5}, false},
      {{0, 0, 1, 1.0, 'S'}, {5, 5, -100}, true},
      {{0, 0, 2, 2.0, 'S'}, {0, 0, 1 + 0.5e-5}, true},  // slack 1e-5 along z, not 2e-5
      {{0, 0, 2, 2.0, 'S'}, {0, 0, 1 + 1.5e-5}, false},
      {{1, 1, 0, 1.0, 'S'}, {0.5, 0.5 + 0.5e-5, 7}, true},  // axis y
      {{1, 1, 0, 1.0, 'S'}, {0.5, 0.5 + 2e-5, 7}, false},
      {{-1, 0, 0, 1.0, 'S'}, {-1 - 0.5e-5, 3, 3}, true},  // keeps x >= -1
      {{-1, 0, 0, 1.0, 'S'}, {-1 - 2e-5, 3, 3}, false},
      {{0, 0, -1, 0.5, 'B'}, {0, 0, -0.5 + 0.5e-5}, true},  // keeps z <= -0.5
      {{0, 0, -1, 0.5, 'B'}, {0, 0, -0.49}, false},
      {{0, 0, -1, 0.5, 'B'}, {0, 0, -9}, true},
      {{1, 0, 0, 0.5, 'B'}, {0.5 - 0.5e-5, 0, 0}, true},  // keeps x >= 0.5
      {{1, 0, 0, 0.5, 'B'}, {0.4, 0, 0}, false},
      {{0, 0, 1, 1.0, 'X'}, {0, 0, 1e6}, true},  // another letter never rejects
  };
  TempDir dir;
  for (const auto& c : cases) {
    Variables v = variables_in(dir.path());
    set_planes(v, {c.plane});
    EXPECT_EQ(point_inside_atomistic(v, c.point), c.inside)
        << c.plane.h << c.plane.k << c.plane.l << c.plane.letter << " z=" << c.point[2];
  }
}

TEST(PointInsideAtomistic, ReorderedTestGivesTheSameVerdicts) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> comp(-3, 3);
  std::uniform_real_distribution<double> val(-2.0, 2.0);
  const char letters[] = {'S', 'S', 'S', 'B', 'X'};
  TempDir dir;
  Variables v = variables_in(dir.path());
  std::vector<Plane> planes;
  while (planes.size() < 20) {
    Plane p{comp(rng), comp(rng), comp(rng), 3.0 + val(rng), letters[rng() % 5]};
    if (p.h == 0 && p.k == 0 && p.l == 0) continue;
    if (p.letter == 'B') p.prod = -p.prod;
    planes.push_back(p);
  }
  set_planes(v, planes);
  InsidePlanes fast(v);
  int inside = 0;
  for (int n = 0; n < 20000; ++n) {
    const Vec3 p = {val(rng), val(rng), val(rng)};
    const bool plain = point_inside_atomistic(v, p);
    ASSERT_EQ(fast(p.data()), plain) << n;
    inside += plain;
  }
  EXPECT_GT(inside, 100);  // both verdicts occur
  EXPECT_LT(inside, 19900);
}
