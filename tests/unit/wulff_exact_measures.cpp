// The solid at full precision: measures against exact constructions, outward winding, planes that carry
// no facet, and independence from the rounded vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "brute_solid.hpp"
#include "tavex/measures.hpp"

namespace tavex {
namespace {

using test::FamilySpec;

struct Exact {
  const char* name;
  std::vector<FamilySpec> families;
  double volume, area;
  int faces, edges, vertices;
  std::vector<double> family_areas;
};

// Octahedron of inradius w1 (vertex distance R = sqrt(3) w1) cut by the cube at w0 >= R/2: six square
// caps of volume (2/3) h^3, h = R - w0, leave squares of area 2 h^2; the hexagons follow from
// V = 1/3 sum A w.
Exact truncated(double w1, double w0) {
  const double R = std::sqrt(3.0) * w1, h = R - w0;
  const double V = 4.0 / 3.0 * R * R * R - 4.0 * h * h * h;
  const double square = 2.0 * h * h, hexagon = (3.0 * V - 6.0 * square * w0) / (8.0 * w1);
  return {"truncated octahedron",
          {{'S', {1, 1, 1}, w1, -1}, {'S', {1, 0, 0}, w0, 0}, {'S', {0, 0, 1}, w0, -1}},
          V, 8 * hexagon + 6 * square, 14, 36, 24, {8 * hexagon, 4 * square, 2 * square}};
}

std::vector<Exact> exact_cases() {
  const double s3 = std::sqrt(3.0);
  return {
      {"cube", test::cube_case().families, 8.0, 24.0, 6, 12, 8, {16.0, 8.0}},
      {"octahedron", {{'S', {1, 1, 1}, 1.0, -1}}, 4 * s3, 12 * s3, 8, 12, 6, {12 * s3}},
      truncated(1.283, 1.627),
      truncated(1.0, 0.9 * s3),
      // {100} touches the octahedron in its six corners only, {111} at 5 misses the cube: no facet.
      {"octahedron, tangent cube", {{'S', {1, 1, 1}, 1.0, -1}, {'S', {1, 0, 0}, s3, 0}, {'S', {0, 0, 1}, s3, -1}},
       4 * s3, 12 * s3, 8, 12, 6, {12 * s3, 0.0, 0.0}},
      {"cube, far octahedron", {{'S', {1, 0, 0}, 1.0, 0}, {'S', {0, 0, 1}, 1.0, -1}, {'S', {1, 1, 1}, 5.0, -1}},
       8.0, 24.0, 6, 12, 8, {16.0, 8.0, 0.0}},
  };
}

double rel(double a, double b) { return std::fabs(a - b) / std::max(std::fabs(b), 1e-300); }

TEST(ExactSolid, MeasuresAgreeWithExactConstructions) {
  for (const Exact& c : exact_cases()) {
    SCOPED_TRACE(c.name);
    const Model m = test::brute_model("t", c.families);
    const ExactMeasures& s = m.exact;
    EXPECT_TRUE(m.poly.closed);
    EXPECT_EQ(m.poly.facet_count, c.faces);
    EXPECT_EQ(static_cast<int>(m.poly.edges.size()), c.edges);
    EXPECT_EQ(static_cast<int>(m.poly.vertices.size()), c.vertices);
    EXPECT_LT(rel(s.volume, c.volume), 1e-12) << s.volume;
    EXPECT_LT(rel(s.area, c.area), 1e-12) << s.area;
    ASSERT_EQ(s.families.size(), c.family_areas.size());
    for (size_t f = 0; f < c.family_areas.size(); ++f) {
      EXPECT_NEAR(s.families[f].area, c.family_areas[f], 1e-12 * c.area) << "family " << f + 1;
      EXPECT_NEAR(s.families[f].area_fraction, c.family_areas[f] / c.area, 1e-12);
      EXPECT_EQ(s.families[f].planes_on_solid == 0, c.family_areas[f] == 0.0);
    }
    EXPECT_LT(rel(s.shape_factor, c.area / std::cbrt(c.volume * c.volume)), 1e-12);
    EXPECT_LT(rel(s.effective_radius, std::cbrt(3 * c.volume / (4 * M_PI))), 1e-12);
  }
}

// Every polygon is counter-clockwise seen from outside: each fan triangle turns about the outward normal,
// the normal points away from the inside, and the barycentre lies in the plane.
TEST(ExactSolid, PolygonsWindOutward) {
  for (const auto& shape : {test::cube_case(), test::octahedron_case(), test::truncated_octahedron_case(),
                            test::supported_case()}) {
    SCOPED_TRACE(shape.name);
    const Model m = test::brute_model("t", shape.families);
    const ExactMeasures& s = m.exact;
    const std::vector<Vec3>& vertices = m.poly.vertices;
    ASSERT_TRUE(m.poly.closed);
    Vec3 inside{0, 0, 0};
    for (const Vec3& v : vertices)
      for (int d = 0; d < 3; ++d) inside[d] += v[d] / static_cast<double>(vertices.size());
    ASSERT_EQ(s.facets.size(), m.poly.facets.size());
    for (size_t p = 0; p < s.facets.size(); ++p) {
      const ExactFacet& f = s.facets[p];
      const std::vector<int>& polygon = m.poly.facets[p].polygon;
      if (polygon.empty()) continue;
      const Plane& pl = m.planes.planes[p];
      const double side = pl.type == 'B' ? -1.0 : 1.0;
      for (int d = 0; d < 3; ++d) EXPECT_EQ(f.normal[d], side * pl.unit[d]);
      double out = 0;
      for (int d = 0; d < 3; ++d) out += f.normal[d] * (f.barycentre[d] - inside[d]);
      EXPECT_GT(out, 0.0) << "plane " << p + 1;
      EXPECT_NEAR(f.normal[0] * f.barycentre[0] + f.normal[1] * f.barycentre[1] + f.normal[2] * f.barycentre[2],
                  side * pl.w, 1e-12);
      const Vec3& o = vertices[polygon[0]];
      for (size_t i = 1; i + 1 < polygon.size(); ++i) {
        const Vec3& a = vertices[polygon[i]];
        const Vec3& b = vertices[polygon[i + 1]];
        const Vec3 u{a[0] - o[0], a[1] - o[1], a[2] - o[2]}, w{b[0] - o[0], b[1] - o[1], b[2] - o[2]};
        const Vec3 n{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        EXPECT_GT(n[0] * f.normal[0] + n[1] * f.normal[1] + n[2] * f.normal[2], 0.0) << "plane " << p + 1;
      }
    }
  }
}

TEST(ExactSolid, BaseMeasuresTheFirstBasePlane) {
  const Model m = test::brute_model("t", test::supported_case().families);
  const ExactMeasures& s = m.exact;
  ASSERT_TRUE(s.base.has_value());
  // The top facet (0 0 1) at 1.627 is the highest; its mirror lies below the base and carries no facet.
  EXPECT_DOUBLE_EQ(s.base->height, 1.627);
  EXPECT_NEAR(s.base->height_above_base, 1.627 - 0.3, 1e-15);
  EXPECT_EQ(s.families[3].planes, 2);
  EXPECT_EQ(s.families[3].planes_on_solid, 1);
  EXPECT_GT(s.base->base_area, s.facets[static_cast<size_t>(m.planes.base)].area * 0.999999);
  EXPECT_DOUBLE_EQ(s.base->aspect_ratio, s.base->height / std::sqrt(s.base->base_area));
  // The base's outward normal points down: the volume by the divergence theorem is the solid above z = 0.3.
  const Model whole = test::brute_model("t", test::truncated_octahedron_case().families);
  EXPECT_LT(s.volume, whole.exact.volume);
  EXPECT_GT(s.volume, 0.0);
  EXPECT_FALSE(whole.exact.base.has_value());
}

// The exact measures ignore the 5-decimal vertices, and a repeated plane adds no area.
TEST(ExactSolid, UsesExactVerticesAndSkipsCopies) {
  Model m = test::brute_model("t", test::truncated_octahedron_case().families);
  const ExactMeasures before = m.exact;
  Plane copy = m.planes.planes[0];
  copy.is_copy = true;
  m.planes.planes.push_back(copy);
  Polyhedron p = build_polyhedron(m.planes, test::brute_records(m.planes));
  for (auto& v : p.printed_vertices) v = {0.0, 0.0, 0.0};
  const ExactMeasures after = exact_measures(m.inputs, m.planes, p);
  EXPECT_EQ(after.volume, before.volume);
  EXPECT_EQ(after.area, before.area);
  EXPECT_TRUE(p.facets.back().polygon.empty());
  EXPECT_EQ(after.families[0].planes, before.families[0].planes + 1);
  EXPECT_EQ(after.families[0].planes_on_solid, before.families[0].planes_on_solid);
}

}  // namespace
}  // namespace tavex
