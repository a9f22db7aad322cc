// Lattice vectors and bases, and the inside test used by the filling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "atomistic/atomistic.hpp"
#include "atomistic/atomistic_parts.hpp"
#include "atomistic_fixture.hpp"
#include "test_support.hpp"
#include "io/errors.hpp"

using namespace tavex;
using namespace tavex::test;

namespace {

using LatticePlane = RhsPlane;

// The lattice of a kind, the console it printed, with `c_text` on standard input.
struct LatticeRun {
  Lattice lat;
  std::string console;
};

LatticeRun lattice_of(int kind, double a, const std::string& c_text = "") {
  StandardInput in(c_text);
  OutFile console;
  LatticeRun r{primitive_vectors(kind, a, console, in.get()), {}};
  r.console = console.take_memory();
  return r;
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
  for (const auto& c : cases) {
    const LatticeRun r = lattice_of(c.kind, c.a);
    EXPECT_EQ(r.lat.basis, c.rows) << c.kind;
    EXPECT_EQ(r.lat.vet_prim1, (Vec3{c.a, 0, 0})) << c.kind;
    EXPECT_EQ(r.lat.vet_prim2, (Vec3{0, c.a, 0})) << c.kind;
    EXPECT_EQ(r.lat.vet_prim3, (Vec3{0, 0, c.a})) << c.kind;
    EXPECT_EQ(r.lat.c, 0.0) << c.kind;
    EXPECT_EQ(r.console, "") << c.kind;
  }
}

TEST(PrimitiveVectors, HexagonalAsksForCAndPutsOneAtomAtEachPoint) {
  const LatticeRun r = lattice_of(5, 2.0, "  3\n");
  EXPECT_EQ(r.lat.vet_prim1, (Vec3{2, 0, 0}));
  EXPECT_EQ(r.lat.vet_prim2, (Vec3{1, 1.7320508075688772, 0}));
  EXPECT_EQ(r.lat.vet_prim3, (Vec3{0, 0, 3}));
  EXPECT_EQ(r.lat.c, 3.0);
  EXPECT_EQ(r.lat.basis, (std::vector<Vec3>{{0, 0, 0}}));
  EXPECT_EQ(r.console, " Dammi spostamento c:\n");
}

TEST(PrimitiveVectors, BadKindOrBadCStops) {
  for (int kind : {0, 6, -1}) {
    StandardInput in("");
    OutFile console;
    try {
      primitive_vectors(kind, 1.0, console, in.get());
      ADD_FAILURE() << "no stop for kind " << kind;
    } catch (const Stop& s) {
      EXPECT_FALSE(s.has_text());
    }
    EXPECT_EQ(console.take_memory(), " ERROR: type_lattice must be 1, 2, 3, 4 or 5 in «Input_TAVEX.input»\n");
  }
  {
    StandardInput in("0.0\n");
    OutFile console;
    EXPECT_THROW(primitive_vectors(5, 1.0, console, in.get()), Stop);
    EXPECT_EQ(console.take_memory(), " Dammi spostamento c:\n ERROR: c MUST NOT be 0 for type_lattice 5\n");
  }
  for (const char* text : {"", "three\n", "nan\n"}) {
    EXPECT_THROW(lattice_of(5, 1.0, text), FileError) << text;
  }
}

TEST(PointInsideAtomistic, SlackIsAlongTheLastNonZeroAxis) {
  struct Case {
    LatticePlane plane;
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
  for (const auto& c : cases) {
    const Planes planes = planes_by_rhs({c.plane});
    EXPECT_EQ(plain_inside(planes, c.point), c.inside)
        << c.plane.h << c.plane.k << c.plane.l << c.plane.letter << " z=" << c.point[2];
  }
}

TEST(PointInsideAtomistic, ReorderedTestGivesTheSameVerdicts) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> comp(-3, 3);
  std::uniform_real_distribution<double> val(-2.0, 2.0);
  const char letters[] = {'S', 'S', 'S', 'B', 'X'};
  std::vector<LatticePlane> planes;
  while (planes.size() < 20) {
    LatticePlane p{comp(rng), comp(rng), comp(rng), 3.0 + val(rng), letters[rng() % 5]};
    if (p.h == 0 && p.k == 0 && p.l == 0) continue;
    if (p.letter == 'B') p.prod = -p.prod;
    planes.push_back(p);
  }
  const Planes set = planes_by_rhs(planes);
  InsidePlanes fast(set);
  int inside = 0;
  for (int n = 0; n < 20000; ++n) {
    const Vec3 p = {val(rng), val(rng), val(rng)};
    const bool plain = plain_inside(set, p);
    ASSERT_EQ(fast(p.data()), plain) << n;
    inside += plain;
  }
  EXPECT_GT(inside, 100);  // both verdicts occur
  EXPECT_LT(inside, 19900);
}
