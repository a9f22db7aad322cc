// Lattice vectors and bases, and the inside test used by the filling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "atoms_fixture.hpp"
#include "tavex/atoms.hpp"
#include "tavex/errors.hpp"
#include "test_support.hpp"

using namespace tavex;
using namespace tavex::test;

namespace {

using LatticePlane = RhsPlane;

}  // namespace

TEST(FillingLattice, CubicKindsKeepTheirBasisOrder) {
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
    const FillingLattice lat = filling_lattice(c.kind, c.a, 7.0);  // c is for kind 5 only
    EXPECT_EQ(lat.kind, c.kind);
    EXPECT_EQ(lat.a, c.a);
    EXPECT_EQ(lat.basis, c.rows) << c.kind;
    EXPECT_EQ(lat.vectors[0], (Vec3{c.a, 0, 0})) << c.kind;
    EXPECT_EQ(lat.vectors[1], (Vec3{0, c.a, 0})) << c.kind;
    EXPECT_EQ(lat.vectors[2], (Vec3{0, 0, c.a})) << c.kind;
    EXPECT_EQ(lat.c, 0.0) << c.kind;
  }
}

TEST(FillingLattice, HexagonalPutsOneAtomAtEachPoint) {
  const FillingLattice lat = filling_lattice(5, 2.0, 3.0);
  EXPECT_EQ(lat.vectors[0], (Vec3{2, 0, 0}));
  EXPECT_EQ(lat.vectors[1], (Vec3{1, 1.7320508075688772, 0}));
  EXPECT_EQ(lat.vectors[2], (Vec3{0, 0, 3}));
  EXPECT_EQ(lat.c, 3.0);
  EXPECT_EQ(lat.basis, (std::vector<Vec3>{{0, 0, 0}}));
}

// Each refusal names its check; the lattice constant is checked before the kind (and before kind 5's c).
TEST(FillingLattice, RefusedSettingsNameTheirReason) {
  using R = InputError::Reason;
  struct Case {
    int kind;
    double a, c;
    R reason;
  } cases[] = {
      {0, 1.0, 0.0, R::lattice_kind},
      {6, 1.0, 0.0, R::lattice_kind},
      {-1, 1.0, 0.0, R::lattice_kind},
      {5, 1.0, 0.0, R::hexagonal_c},
      {1, 0.0, 0.0, R::lattice_constant},
      {3, -1.0, 0.0, R::lattice_constant},
      {5, -2.0, 0.0, R::lattice_constant},
      {7, -2.0, 0.0, R::lattice_constant},
      {1, std::nan(""), 0.0, R::lattice_constant},
      {1, std::numeric_limits<double>::infinity(), 0.0, R::lattice_constant},
  };
  for (const auto& c : cases) {
    try {
      filling_lattice(c.kind, c.a, c.c);
      ADD_FAILURE() << "accepted kind " << c.kind << " a " << c.a;
    } catch (const InputError& e) {
      EXPECT_EQ(e.reason(), c.reason) << "kind " << c.kind << " a " << c.a << ": " << e.what();
    }
  }
  EXPECT_THROW(check_lattice_constant(0.0), InputError);
  EXPECT_NO_THROW(check_lattice_constant(1e-300));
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
