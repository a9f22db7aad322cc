// The facet of every plane: the legacy walk along the edges, the counter-clockwise polygon, which planes carry a
// facet, and the legacy areas and barycentres measured on the walk.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tavex/measures.hpp"
#include "tavex/polyhedron.hpp"
#include "test_support.hpp"
#include "wulff_topology_fixture.hpp"
#include "wulff_vertices_fixture.hpp"

using namespace tavex;
using namespace tavex::test;

namespace {

using Edges = std::vector<std::array<int, 2>>;

struct HandSolid {
  Planes planes;
  std::vector<Corner> corners;
};

// Points on plane 1 (z = 0) and a vertex `off` (1-based, 0: none) off it, joined by the given edges (1-based
// pairs, in the sorted order the pair rule gives them). Each edge is made by planes that only its two ends lie on:
// one when both are on plane 1, which they share already, two otherwise; a vertex without an edge lies on a plane
// of its own.
HandSolid hand_solid(const std::vector<Vec3>& points, int off, const Edges& edges) {
  HandSolid s;
  for (size_t v = 0; v < points.size(); ++v) s.corners.push_back({points[v], {}});
  for (size_t v = 0; v < points.size(); ++v)
    if (static_cast<int>(v) + 1 != off) s.corners[v].planes.push_back(1);
  int next = 2;
  for (const auto& [a, b] : edges) {
    const int n = a == off || b == off ? 2 : 1;
    for (int k = 0; k < n; ++k, ++next) {
      s.corners[static_cast<size_t>(a - 1)].planes.push_back(next);
      s.corners[static_cast<size_t>(b - 1)].planes.push_back(next);
    }
  }
  for (Corner& c : s.corners)
    if (c.planes.empty()) c.planes.push_back(next++);
  std::vector<std::array<int, 3>> normals = {{0, 0, 1}};
  for (int q = 2; q < next; ++q) normals.push_back({1, q, 0});  // planes that only make the edges
  s.planes = make_s_planes(normals);
  return s;
}

// The unit square on plane 1 as vertices 2..5, and vertex 1 off the plane.
HandSolid square_with_outsider(const Edges& edges) {
  return hand_solid({{1, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1, edges);
}

// The polygon holds each of the facet's vertices once and winds counter-clockwise around the outward normal
// (every fan triangle from its first vertex turns the same way).
void expect_counter_clockwise(const Polyhedron& p, const Planes& planes, size_t q) {
  const Facet& f = p.facets[q];
  std::vector<int> sorted = f.polygon;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, f.vertices) << "plane " << q + 1;
  const Vec3 n = outward_normal(planes.planes[q]);
  const Vec3& o = p.vertices[static_cast<size_t>(f.polygon[0])];
  for (size_t i = 1; i + 1 < f.polygon.size(); ++i) {
    const Vec3 u = sub(p.vertices[static_cast<size_t>(f.polygon[i])], o);
    const Vec3 w = sub(p.vertices[static_cast<size_t>(f.polygon[i + 1])], o);
    EXPECT_GT(dot(cross(u, w), n), 0.0) << "plane " << q + 1 << " triangle " << i;
  }
}

}  // namespace

// The legacy area of a facet is the fan of Heron triangles from its barycentre: a triangle's own area, and 0 (never
// a NaN) when the points are collinear, also where rounding leaves Heron's product just below zero.
TEST(FacetArea, HeronFanAndDegenerateTriangles) {
  struct Case {
    const char* what;
    Vec3 a, b, c;
    double area;
    double tolerance;
  } cases[] = {
      {"right triangle", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.5, 1e-14},
      {"3-4-5 in space", {1, 1, 1}, {4, 1, 1}, {1, 5, 1}, 6.0, 1e-14},
      {"collinear", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, 0.0, 0.0},
      // The fan's first triangle (a, b, barycentre) has a product a rounding error below zero.
      {"collinear, negative residue", {0.1, 0.1, 0.0}, {0.3, 0.0, 0.9}, {(0.1 + 0.3) / 2, (0.1 + 0.0) / 2, (0.0 + 0.9) / 2},
       0.0, 1e-16},
  };
  for (const auto& c : cases) {
    const HandSolid s = hand_solid({c.a, c.b, c.c}, 0, {{1, 2}, {1, 3}, {2, 3}});
    const Polyhedron p = solid_of(s.planes, s.corners);
    ASSERT_EQ(p.facets[0].walk_found, 3) << c.what;
    const LegacyMeasures m = legacy_measures(Inputs{}, s.planes, p);
    EXPECT_FALSE(std::isnan(m.facet_areas[0])) << c.what;
    EXPECT_NEAR(m.facet_areas[0], c.area, c.tolerance) << c.what;
  }
  // Three equal points are one vertex: its fan has no area.
  const HandSolid s = hand_solid({{0.3, -2, 7}}, 0, {});
  const Polyhedron p = solid_of(s.planes, s.corners);
  EXPECT_EQ(legacy_measures(Inputs{}, s.planes, p).facet_areas[0], 0.0);
}

// The walk starts at the lowest vertex on the plane, takes the first edge in edge order that leads to a vertex on
// the plane, and never steps straight back; the slot after the last vertex placed repeats the first. The polygon
// is counter-clockwise from outside whatever the walk gives.
TEST(FacetWalk, PolygonWalk) {
  struct Case {
    const char* what;
    Edges edges;
    std::vector<int> walk;
    int found;
  } cases[] = {
      {"off-plane neighbour and back edges skipped", {{1, 2}, {1, 3}, {2, 3}, {2, 5}, {3, 4}, {4, 5}}, {2, 3, 4, 5, 2}, 4},
      // Only the vertex placed just before counts as going back.
      {"earlier vertices may come again", {{2, 3}, {2, 4}, {3, 4}, {4, 5}}, {2, 3, 4, 2, 2}, 4},
      {"unclosed chain", {{2, 3}, {4, 5}}, {2, 3, 2, 0, 0}, 2},
  };
  for (const auto& c : cases) {
    const HandSolid s = square_with_outsider(c.edges);
    const Polyhedron p = solid_of(s.planes, s.corners);
    ASSERT_EQ(p.edges.size(), c.edges.size()) << c.what;
    for (size_t e = 0; e < c.edges.size(); ++e)
      EXPECT_EQ(p.edges[e], (std::array<int, 2>{c.edges[e][0] - 1, c.edges[e][1] - 1})) << c.what;
    const Facet& f = p.facets[0];
    EXPECT_EQ(f.vertices, (std::vector<int>{1, 2, 3, 4})) << c.what;
    EXPECT_EQ(f.walk, c.walk) << c.what;
    EXPECT_EQ(f.walk_found, c.found) << c.what;
    ASSERT_EQ(f.polygon.size(), 4u) << c.what;
    expect_counter_clockwise(p, s.planes, 0);
  }
}

// The walk that closes over every vertex along edges is the polygon, turned to wind counter-clockwise.
TEST(FacetWalk, ClosedWalkIsThePolygon) {
  // Seen from +z the square 2 3 4 5 runs counter-clockwise; from -z (a base plane's outward side) clockwise.
  for (char letter : {'S', 'B'}) {
    HandSolid s = square_with_outsider({{2, 3}, {2, 5}, {3, 4}, {4, 5}});
    s.planes.planes[0].type = letter;
    const Polyhedron p = solid_of(s.planes, s.corners);
    EXPECT_EQ(p.facets[0].walk, (std::vector<int>{2, 3, 4, 5, 2}));
    EXPECT_EQ(p.facets[0].polygon, letter == 'S' ? (std::vector<int>{1, 2, 3, 4}) : (std::vector<int>{1, 4, 3, 2}))
        << letter;
  }
}

// An unclosed chain: the mean runs over the filled slots (the repeat included), the fan over the placed sides.
TEST(FacetWalk, UnclosedChainMeasures) {
  const HandSolid s = hand_solid({{1, 0, 1}, {0, 0, 0}, {3, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1, {{2, 3}, {4, 5}});
  const Polyhedron p = solid_of(s.planes, s.corners);
  EXPECT_EQ(p.facets[0].walk, (std::vector<int>{2, 3, 2, 0, 0}));
  const LegacyMeasures m = legacy_measures(Inputs{}, s.planes, p);
  EXPECT_EQ(m.facet_areas[0], 0.0);
  EXPECT_EQ(m.facet_barycentres[0], (Vec3{1, 0, 0}));
  // Four distinct vertices: a facet all the same, its polygon by angle.
  expect_counter_clockwise(p, s.planes, 0);
}

// A plane touching the cube in a corner or along an edge, one missing it and a copy carry no facet; every
// barycentre of a plane without vertices is NaN, and the cube stays closed.
TEST(FacetCount, PlanesThatAreNoFacets) {
  const double r3 = std::sqrt(3.0), r2 = std::sqrt(2.0);
  Planes planes = make_planes({{1, 0, 0, 1.0}, {-1, 0, 0, 1.0}, {0, 1, 0, 1.0}, {0, -1, 0, 1.0}, {0, 0, 1, 1.0},
                               {0, 0, -1, 1.0}, {1, 1, 1, r3}, {1, 1, 0, r2}, {0, 0, 1, 5.0}, {1, 0, 0, 1.0}});
  planes.planes[9].is_copy = true;
  const Polyhedron p = build_polyhedron(planes, triple_loop_records(planes));
  ASSERT_EQ(p.vertices.size(), 8u);
  EXPECT_EQ(p.edges.size(), 12u);
  EXPECT_EQ(p.facet_count, 6);
  EXPECT_TRUE(p.closed);
  EXPECT_EQ(p.facets[6].vertices.size(), 1u) << "(1 1 1) through the corner";
  EXPECT_EQ(p.facets[7].vertices.size(), 2u) << "(1 1 0) along the edge";
  EXPECT_TRUE(p.facets[8].vertices.empty());
  EXPECT_TRUE(p.facets[9].vertices.empty()) << "a copy lies on no vertex";
  for (size_t q = 6; q < 10; ++q) EXPECT_TRUE(p.facets[q].polygon.empty()) << q + 1;
  const LegacyMeasures m = legacy_measures(Inputs{}, planes, p);
  for (size_t q = 6; q < 10; ++q) EXPECT_EQ(m.facet_areas[q], 0.0) << q + 1;
  EXPECT_TRUE(std::isnan(m.facet_barycentres[8][0])) << "no vertex, no barycentre";
  for (size_t q = 0; q < 6; ++q) expect_counter_clockwise(p, planes, q);
}

// A facet far smaller than the legacy area threshold is a facet all the same: the cube with a corner cut off 5.8e-5
// from its corner has F - E + V = 7 - 15 + 10 = 2. Its legacy area carries no pyramid (below the volume's
// threshold), but it has its barycentre and its beta.
TEST(FacetCount, TinyCornerFacetIsCounted) {
  Planes planes = make_planes({{1, 0, 0, 1.0}, {-1, 0, 0, 1.0}, {0, 1, 0, 1.0}, {0, -1, 0, 1.0}, {0, 0, 1, 1.0},
                               {0, 0, -1, 1.0}, {1, 1, 1, 1.7319930725419583}});
  planes.planes[6].family = 1;
  const Polyhedron p = build_polyhedron(planes, triple_loop_records(planes));
  EXPECT_EQ(p.vertices.size(), 10u);
  EXPECT_EQ(p.edges.size(), 15u);
  EXPECT_EQ(p.facet_count, 7);
  EXPECT_TRUE(p.closed);
  ASSERT_EQ(p.facets[6].polygon.size(), 3u);
  expect_counter_clockwise(p, planes, 6);
  Inputs inputs;
  inputs.families.resize(2);
  inputs.families[0].plane_count = 6;
  inputs.families[1].plane_count = 1;
  const LegacyMeasures m = legacy_measures(inputs, planes, p);
  EXPECT_LT(m.facet_areas[6], planes.tol.facet_area_volume);
  EXPECT_EQ(m.pyramid_volumes[6], 0.0);
  EXPECT_GT(m.beta_planes[6], 0.0);
  EXPECT_NEAR(m.facet_barycentres[6][0], 1.0, 1e-4);
  const ExactMeasures x = exact_measures(inputs, planes, p);
  EXPECT_GT(x.facets[6].area, 0.0);
  EXPECT_LT(x.facets[6].area, 1e-8);
  EXPECT_EQ(x.families[1].planes_on_solid, 1);
}

// The legacy areas of real solids, on their 5-decimal vertices: the cube's squares and the truncated
// octahedron's squares and hexagons, with every polygon closed along edges and counter-clockwise.
TEST(FacetArea, CubeAndTruncatedOctahedron) {
  const Planes cube = cube_planes();
  const Polyhedron c = build_polyhedron(cube, triple_loop_records(cube));
  EXPECT_EQ(c.facet_count, 6);
  EXPECT_TRUE(c.closed);
  EXPECT_EQ(c.facets[0].walk, (std::vector<int>{1, 2, 4, 3, 1}));
  const LegacyMeasures mc = legacy_measures(Inputs{}, cube, c);
  for (size_t q = 0; q < 6; ++q) {
    EXPECT_NEAR(mc.facet_areas[q], 4.0, 1e-12) << q;
    expect_counter_clockwise(c, cube, q);
  }

  // Six squares at x = 2 and eight hexagons at x + y + z = 3: 14 - 36 + 24 = 2.
  std::vector<PlaneSpec> specs = {{1, 0, 0, 2.0}, {-1, 0, 0, 2.0}, {0, 1, 0, 2.0}, {0, -1, 0, 2.0}, {0, 0, 1, 2.0}, {0, 0, -1, 2.0}};
  for (int a : {1, -1})
    for (int b : {1, -1})
      for (int d : {1, -1}) specs.push_back({a, b, d, std::sqrt(3.0)});
  const Planes to = make_planes(specs);
  const Polyhedron t = build_polyhedron(to, triple_loop_records(to));
  EXPECT_EQ(t.facet_count, 14);
  EXPECT_EQ(t.edges.size(), 36u);
  EXPECT_EQ(t.vertices.size(), 24u);
  EXPECT_TRUE(t.closed);
  const LegacyMeasures mt = legacy_measures(Inputs{}, to, t);
  for (size_t q = 0; q < 14; ++q) {
    EXPECT_NEAR(mt.facet_areas[q], q < 6 ? 2.0 : 3.0 * std::sqrt(3.0), 1e-9) << q;
    EXPECT_EQ(t.facets[q].walk_found, q < 6 ? 4 : 6) << q;
    expect_counter_clockwise(t, to, q);
  }
}
