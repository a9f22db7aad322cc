// Plane triples and the half-space test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/linalg.hpp"
#include "core_linalg_oracle.hpp"
#include "tavex/search.hpp"
#include "tavex/tolerances.hpp"
#include "test_support.hpp"
#include "wulff_vertices_fixture.hpp"

using namespace tavex;
using namespace tavex::oracle;
using namespace tavex::test;

TEST(Point3Planes, CubeCornersAndDependentTriples) {
  const PlaneSet cube(cube_planes());
  double p[3] = {0, 0, 0};
  ASSERT_TRUE(cube.intersect(0, 2, 4, p));
  EXPECT_EQ(p[0], 1.0);
  EXPECT_EQ(p[1], 1.0);
  EXPECT_EQ(p[2], 1.0);
  ASSERT_TRUE(cube.intersect(1, 3, 5, p));
  EXPECT_EQ(p[0], -1.0);

  double q[3] = {7, 8, 9};
  EXPECT_FALSE(cube.intersect(0, 1, 2, q));  // two parallel planes
  EXPECT_EQ(q[0], 7.0);
  EXPECT_EQ(q[2], 9.0);

  const PlaneSet other(make_planes({{1, 1, 0, 1.0}, {1, -1, 0, 1.0}, {0, 0, 1, 1.0}, {2, 0, 0, 1.0}}));
  EXPECT_FALSE(other.intersect(0, 1, 3, q)) << "three normals parallel to one plane";
  EXPECT_TRUE(other.intersect(0, 1, 2, q));
}

// The point is A^-1 b with b = esup times modulus_nor, each product summed from 0.0
// in index order; the temp files show every bit of it.
TEST(Point3Planes, BitsAreThoseOfTheGeneralInverseTimesB) {
  Planes planes = make_planes({{1, 1, 1, 1.3}, {1, -2, 0, 0.7}, {0, 3, -1, 2.1}, {-2, 1, 5, 0.45}});
  planes.planes[0].rhs = 99.0;  // the intersection forms w |n| itself; rhs is the inside test's
  const PlaneSet set(planes);
  TextBuffer console;
  const int triples[][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
  for (const auto& t : triples) {
    Matrix A(3);
    double b[3];
    for (int r = 0; r < 3; ++r) {
      const Plane& q = planes.planes[static_cast<size_t>(t[r])];
      for (int c = 0; c < 3; ++c) A(r + 1, c + 1) = q.hkl[static_cast<size_t>(c)];
      b[r] = q.w * q.norm;
    }
    Matrix B;
    bool ok = false;
    inverse(3, A, B, ok, console);
    ASSERT_TRUE(ok);
    double p[3];
    ASSERT_TRUE(set.intersect(t[0], t[1], t[2], p));
    for (int r = 1; r <= 3; ++r) {
      const double want = ((0.0 + B(r, 1) * b[0]) + B(r, 2) * b[1]) + B(r, 3) * b[2];
      EXPECT_EQ(std::memcmp(&want, &p[r - 1], sizeof want), 0) << want << " vs " << p[r - 1];
    }
  }
}

// The slack is 1e-5 along the last axis with a nonzero normal component, on the
// side the letter keeps; comparisons are strict.
TEST(PointInside, SlackAlongTheChosenAxis) {
  const double r2 = std::sqrt(2.0);
  struct Case {
    PlaneSpec plane;
    double x, y, z;
    bool inside;
    const char* what;
  } cases[] = {
      {{0, 0, 1, 1.0}, 0, 0, 1.0 + 2e-6, true, "S, 2e-6 beyond"},
      {{0, 0, 1, 1.0}, 0, 0, 1.0 + 2e-5, false, "S, 2e-5 beyond"},
      {{0, 0, 1, 1.0}, 0, 0, 1.0 + 1e-5, true, "S, exactly the slack beyond"},
      {{0, 0, 1, 1.0}, 0, 0, std::nextafter(1.0 + 1e-5, 2.0), false, "S, just over the slack"},
      {{0, 0, 1, 1.0}, 0, 0, -5.0, true, "S, far on the inner side"},
      {{0, 0, -1, 1.0}, 0, 0, -1.0 - 2e-6, true, "S with negative component, 2e-6 beyond"},
      {{0, 0, -1, 1.0}, 0, 0, -1.0 - 2e-5, false, "S with negative component, 2e-5 beyond"},
      {{0, 0, -1, 1.0}, 0, 0, 3.0, true, "S with negative component, inner side"},
      {{0, 0, -1, 0.5, 'B'}, 0, 0, -0.5 + 2e-6, true, "B (0 0 -1), 2e-6 beyond"},
      {{0, 0, -1, 0.5, 'B'}, 0, 0, -0.5 + 2e-5, false, "B (0 0 -1), 2e-5 beyond"},
      {{0, 0, -1, 0.5, 'B'}, 0, 0, -3.0, true, "B (0 0 -1), kept side"},
      {{0, 0, -1, 0.5, 'B'}, 0, 0, 0.0, false, "B (0 0 -1), origin side"},
      {{0, 0, 1, 0.5, 'B'}, 0, 0, 0.5 - 2e-6, true, "B (0 0 1), 2e-6 beyond"},
      {{0, 0, 1, 0.5, 'B'}, 0, 0, 0.5 - 2e-5, false, "B (0 0 1), 2e-5 beyond"},
      {{0, 0, 1, 0.5, 'B'}, 0, 0, 4.0, true, "B (0 0 1), kept side"},
      // (0 0 2): 1.6e-5 in n.x - prod, still within 1e-5 along z
      {{0, 0, 2, 1.0}, 0, 0, 1.0 + 0.8e-5, true, "(0 0 2), 0.8e-5 along z"},
      {{0, 0, 2, 1.0}, 0, 0, 1.0 + 1.2e-5, false, "(0 0 2), 1.2e-5 along z"},
      // (1 1 0): the axis is y; 1.2e-5 along y is only 0.85e-5 away from the plane
      {{1, 1, 0, 1.0}, 0.5, r2 - 0.5 + 0.8e-5, 0, true, "(1 1 0), 0.8e-5 along y"},
      {{1, 1, 0, 1.0}, 0.5, r2 - 0.5 + 1.2e-5, 0, false, "(1 1 0), 1.2e-5 along y"},
      // (0 1 -1): axis z with a negative component
      {{0, 1, -1, 1.0}, 0, 1.0, 1.0 - r2 - 0.8e-5, true, "(0 1 -1), 0.8e-5 along z"},
      {{0, 1, -1, 1.0}, 0, 1.0, 1.0 - r2 - 1.2e-5, false, "(0 1 -1), 1.2e-5 along z"},
      {{-3, 0, 0, 1.0}, -1.0 - 0.8e-5, 7.0, 7.0, true, "(-3 0 0), 0.8e-5 along x"},
      {{-3, 0, 0, 1.0}, -1.0 - 1.2e-5, 7.0, 7.0, false, "(-3 0 0), 1.2e-5 along x"},
  };
  for (const auto& c : cases) {
    Planes planes = make_planes({c.plane});
    planes.tol = Tolerances::for_largest_w(1e-5 / tol::kAxisSlack);  // the scale at which the slack is 1e-5
    ASSERT_EQ(planes.tol.axis_slack, 1e-5);
    PlaneSet set(planes);
    const double p[3] = {c.x, c.y, c.z};
    size_t hint = 0;
    EXPECT_EQ(set.inside(p, hint), c.inside) << c.what;
  }
}

// The prepared test tries the hinted plane first and hands back the plane that rejected: whatever the hint, the
// verdict is that of every plane's own test, and a rejecting plane is one that rejects the point.
TEST(PointInside, VerdictIndependentOfTheRejectingPlaneHint) {
  const Planes cube = cube_planes();
  const struct {
    double p[3];
    bool inside;
  } seq[] = {
      {{0, 0, 2}, false},  // beyond plane 5 only
      {{2, 0, 0}, false},  // beyond plane 1 only, inside plane 5
      {{0, 0, 0}, true},
      {{1, 1, 1}, true},  // a corner lies on three planes and passes them
      {{0, -2, 0}, false},
      {{0, 0, -1.5}, false},
      {{0.5, 0.5, 0.5}, true},
      {{2, 2, 2}, false},  // beyond three planes
  };
  const PlaneSet prepared(cube);
  size_t carried = 0;  // handed from point to point, as the search does
  for (const auto& s : seq) {
    bool plain = true;  // every plane's own test, in label order
    for (const Plane& q : cube.planes)
      plain = plain && !HalfSpace(q.hkl, q.rhs, q.type, cube.tol.axis_slack).rejects(s.p);
    EXPECT_EQ(plain, s.inside) << s.p[0] << " " << s.p[1] << " " << s.p[2];
    EXPECT_EQ(prepared.inside(s.p, carried), s.inside) << s.p[0] << " " << s.p[1] << " " << s.p[2];
    for (size_t first = 0; first < cube.planes.size(); ++first) {
      size_t hint = first;
      EXPECT_EQ(prepared.inside(s.p, hint), s.inside) << "hint " << first;
      ASSERT_LT(hint, cube.planes.size());
      if (!s.inside) {
        EXPECT_TRUE(prepared.test(static_cast<int>(hint)).rejects(s.p)) << "hint " << first;
      }
    }
  }
}

TEST(PointInside, CubeTriplesAllInside) {
  long long tests = 0;
  EXPECT_EQ(triple_loop_records(cube_planes(), &tests).size(), 8u);
  EXPECT_EQ(tests, 8) << "one test per intersecting triple";
  const InsideSearch s = triple_search_records(PlaneSet(cube_planes()), 1);
  EXPECT_EQ(s.records.size(), 8u);
  long long calls = 0;
  for (long long c : s.inside_calls) calls += c;
  EXPECT_EQ(calls, 8);
}
