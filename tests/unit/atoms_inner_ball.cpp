// The filling's inside test passes the points of a ball about the origin without
// testing each plane: its verdicts must stay those of the plain test, above all
// for points at the rim of the ball and on the planes that touch it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "atoms_fixture.hpp"
#include "tavex/atoms.hpp"
#include "test_support.hpp"

using namespace tavex;
using namespace tavex::test;

namespace {

using BallPlane = PlaneSpec;

// Points on rays from the origin, at radii right around each plane's distance
// (within a few parts in 1e9 and a few ulps of it) and at random.
std::vector<Vec3> probes(const std::vector<BallPlane>& planes, std::mt19937_64& g) {
  std::normal_distribution<double> gauss;
  std::vector<Vec3> out;
  for (int n = 0; n < 4000; ++n) {
    Vec3 d = {gauss(g), gauss(g), gauss(g)};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const BallPlane& p = planes[g() % planes.size()];
    for (double f : {1.0, 1.0 - 1e-9, 1.0 + 1e-9, 1.0 - 3e-9, 1.0 - 1e-12, 1.0 + 1e-12, 0.5, 1.3}) {
      const double r = p.w * f;
      Vec3 q = {d[0] / len * r, d[1] / len * r, d[2] / len * r};
      out.push_back(q);
      for (int c = 0; c < 3; ++c) q[c] = std::nextafter(q[c], 2 * q[c]);
      out.push_back(q);
    }
  }
  // Along the normal of every plane: at its touching point, and just beyond the
  // slack of the plain test, where a ball even slightly too large would differ.
  for (const BallPlane& p : planes) {
    const double len = std::sqrt(static_cast<double>(p.h * p.h + p.k * p.k + p.l * p.l));
    for (double r : {p.w, p.w + 2e-5, p.w + 1e-4, p.w * (1.0 - 1e-9)})
      out.push_back({p.h / len * r, p.k / len * r, p.l / len * r});
  }
  return out;
}

void expect_same_verdicts(const std::vector<BallPlane>& planes, std::mt19937_64& g, int& inside, int& outside) {
  const Planes set = make_planes(planes);
  InsidePlanes fast(set);
  for (const Vec3& p : probes(planes, g)) {
    const bool plain = plain_inside(set, p);
    ASSERT_EQ(fast(p.data()), plain) << p[0] << " " << p[1] << " " << p[2];
    (plain ? inside : outside) += 1;
  }
}

}  // namespace

TEST(InnerBall, VerdictsAtTheRimAreThoseOfThePlainTest) {
  std::mt19937_64 g(99);
  std::uniform_int_distribution<int> comp(-4, 4);
  std::uniform_real_distribution<double> w(0.5, 80.0);
  int inside = 0, outside = 0;
  // Truncated octahedra of several sizes, and random sets of ordinary planes.
  for (double s : {1.0, 59.553379, 1234.5}) {
    std::vector<BallPlane> to;
    for (int a : {-1, 1})
      for (int b : {-1, 1})
        for (int c : {-1, 1}) to.push_back({a, b, c, s, 'S'});
    for (int c = 0; c < 3; ++c)
      for (int sign : {-1, 1}) to.push_back({c == 0 ? sign : 0, c == 1 ? sign : 0, c == 2 ? sign : 0, 1.1 * s, 'S'});
    expect_same_verdicts(to, g, inside, outside);
  }
  for (int set = 0; set < 20; ++set) {
    std::vector<BallPlane> planes;
    while (planes.size() < 12) {
      BallPlane p{comp(g), comp(g), comp(g), w(g), 'S'};
      if (p.h != 0 || p.k != 0 || p.l != 0) planes.push_back(p);
    }
    if (set % 5 == 0) planes[3].letter = 'X';  // not tested: it must not shrink the ball either
    expect_same_verdicts(planes, g, inside, outside);
  }
  EXPECT_GT(inside, 1000);
  EXPECT_GT(outside, 1000);
}

// A base plane, or an ordinary one that does not keep the origin's side, rules
// the ball out: such sets must still give the plain verdicts.
TEST(InnerBall, NoBallWithBasePlanesOrPlanesBehindTheOrigin) {
  std::mt19937_64 g(5);
  int inside = 0, outside = 0;
  const std::vector<BallPlane> cube = {{1, 0, 0, 1.0, 'S'}, {-1, 0, 0, 1.0, 'S'}, {0, 1, 0, 1.0, 'S'},
                                   {0, -1, 0, 1.0, 'S'}, {0, 0, 1, 1.0, 'S'},  {0, 0, -1, 1.0, 'S'}};
  std::vector<BallPlane> with_base = cube;
  with_base.push_back({0, 0, 1, 0.25, 'B'});  // keeps z >= 0.25: the origin is outside
  expect_same_verdicts(with_base, g, inside, outside);
  std::vector<BallPlane> behind = cube;
  behind.push_back({0, 0, -1, -0.5, 'S'});  // keeps z >= 0.5
  expect_same_verdicts(behind, g, inside, outside);
  EXPECT_GT(inside, 100);
  EXPECT_GT(outside, 100);
}
