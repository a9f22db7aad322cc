// The twinned construction against its closed forms: the Marks decahedron, the regular icosahedron and its
// re-entrant vertex facets, the symmetry of both, the closed surface and the notches over a table of inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <vector>

#include "tavex/crystal.hpp"
#include "tavex/errors.hpp"
#include "tavex/twinned.hpp"

namespace tavex {
namespace {

struct Case {
  TwinnedKind kind;
  double w111, w100, w110, twin;  // 0: the family is left out
};

TwinnedParticle build(const Case& c) {
  std::vector<FamilyInput> families = {{'S', {1, 1, 1}, 'w', c.w111, 1}};
  if (c.w100 > 0) families.push_back({'S', {1, 0, 0}, 'w', c.w100, 1});
  if (c.w110 > 0) families.push_back({'S', {1, 1, 0}, 'w', c.w110, 1});
  TwinnedSpec spec;
  spec.kind = c.kind;
  spec.twin_energy = c.twin;
  return build_twinned(make_inputs(families, settle_crystal("", "m-3m")), spec);
}

double size_of(const TwinnedParticle& p) {
  double r = 0.0;
  for (const Vec3& v : p.surface.poly.vertices) r = std::max(r, norm(v));
  return r;
}

// The re-entrant edges between two {111} faces; with `across_equator`, only those that cross z = 0 (the
// decahedron's notches run along its axis on a twin plane, half above and half below the equator).
int reentrant_between_111(const TwinnedParticle& p, bool across_equator = false) {
  const Polyhedron& s = p.surface.poly;
  int n = 0;
  for (const auto& e : p.reentrant_edges) {
    if (across_equator && s.vertices[e[0]][2] * s.vertices[e[1]][2] >= 0.0) continue;
    const size_t k = static_cast<size_t>(std::lower_bound(s.edges.begin(), s.edges.end(), e) - s.edges.begin());
    bool both = true;
    for (int f : s.edge_planes[k]) {
      const Hkl& h = p.surface.planes.planes[static_cast<size_t>(f - 1)].hkl;
      both = both && std::abs(h[0]) == 1 && std::abs(h[1]) == 1 && std::abs(h[2]) == 1;
    }
    n += both;
  }
  return n;
}

// F, V, E and the re-entrant edges of the closed forms: the Marks decahedron ({111} only, gamma_twin = 0), the
// regular icosahedron, and the icosahedron whose 12 vertices each get 5 re-entrant facets parallel to twin planes.
TEST(TwinnedClosedForms, Counts) {
  struct Row {
    Case c;
    int faces, vertices, edges, reentrant, twins;
  };
  const Row rows[] = {{{TwinnedKind::decahedron, 1.7, 0, 0, 0}, 20, 17, 35, 5, 5},
                      {{TwinnedKind::icosahedron, 2.3, 0, 0, 0}, 20, 12, 30, 0, 30},
                      {{TwinnedKind::icosahedron, 1.0, 0, 0, 0.1}, 20 + 60, 72, 150, 60, 30}};
  for (const Row& r : rows) {
    const TwinnedParticle p = build(r.c);
    const Polyhedron& s = p.surface.poly;
    SCOPED_TRACE(std::string(twinned_name(r.c.kind)) + " twin " + std::to_string(r.c.twin));
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.facet_count, r.faces);
    EXPECT_EQ(s.vertices.size(), static_cast<size_t>(r.vertices));
    EXPECT_EQ(s.edges.size(), static_cast<size_t>(r.edges));
    EXPECT_EQ(p.reentrant_edges.size(), static_cast<size_t>(r.reentrant));
    EXPECT_EQ(reentrant_between_111(p), r.reentrant);
    EXPECT_EQ(p.twin_boundaries.size(), static_cast<size_t>(r.twins));
    for (size_t f = 0; f < p.faces.size(); ++f) {
      const Hkl& h = p.surface.planes.planes[f].hkl;
      EXPECT_TRUE(std::abs(h[0]) == 1 && std::abs(h[1]) == 1 && std::abs(h[2]) == 1) << "face " << f;
    }
  }
}

TEST(TwinnedClosedForms, MarksDecahedron) {
  const double w = 1.7;
  const TwinnedParticle p = build({TwinnedKind::decahedron, w, 0, 0, 0});
  const Polyhedron& s = p.surface.poly;
  EXPECT_EQ(reentrant_between_111(p, true), 5);  // the notches
  int triangles = 0, quads = 0;
  for (const Facet& f : s.facets) {
    triangles += f.polygon.size() == 3;
    quads += f.polygon.size() == 4;
  }
  EXPECT_EQ(triangles, 10);  // the notches' facets
  EXPECT_EQ(quads, 10);
  // The strained tetrahedron of a segment: the axis edge keeps its length sqrt(6) w (its ends at +-sqrt(3/2) w
  // along z), the ridge's ends keep their distance 3 w / sqrt(2) from the axis and move to the azimuths of the twin
  // planes, 90 and 162 degrees.
  const double half = std::sqrt(1.5) * w, leg = 3.0 * w / std::numbers::sqrt2;
  const double phi0 = std::numbers::pi / 2, phi1 = phi0 + 2 * std::numbers::pi / 5;
  const Vec3 top{0, 0, half}, bottom{0, 0, -half};
  const Vec3 q0{leg * std::cos(phi0), leg * std::sin(phi0), 0}, q1{leg * std::cos(phi1), leg * std::sin(phi1), 0};
  const double tetrahedron = std::fabs(dot(sub(top, bottom), cross(sub(q0, bottom), sub(q1, bottom)))) / 6.0;
  EXPECT_NEAR(p.surface.exact.volume, 0.75 * 5 * tetrahedron, 1e-12 * p.surface.exact.volume);
  // Stretches of that model: 1 along the axis, sin 36 / sin 35.26 across, cos 36 / cos 35.26 along the bisector.
  const double half_angle = std::asin(1.0 / std::sqrt(3.0)), open = std::numbers::pi / 5;
  EXPECT_NEAR(p.strain.stretches[0], 1.0, 1e-14);
  EXPECT_NEAR(p.strain.stretches[1], std::sin(open) / std::sin(half_angle), 1e-14);
  EXPECT_NEAR(p.strain.stretches[2], std::cos(open) / std::cos(half_angle), 1e-14);
}

TEST(TwinnedClosedForms, RegularIcosahedron) {
  const double w = 2.3;
  const TwinnedParticle p = build({TwinnedKind::icosahedron, w, 0, 0, 0});
  const Polyhedron& s = p.surface.poly;
  ASSERT_EQ(s.edges.size(), 30u);
  for (const Facet& f : s.facets) EXPECT_EQ(f.polygon.size(), 3u);
  const double edge = distance(s.vertices[s.edges[0][0]], s.vertices[s.edges[0][1]]);
  for (const auto& e : s.edges) EXPECT_NEAR(distance(s.vertices[e[0]], s.vertices[e[1]]), edge, 1e-12 * edge);
  std::vector<int> degree(12, 0);
  for (const auto& e : s.edges) ++degree[e[0]], ++degree[e[1]];
  for (int d : degree) EXPECT_EQ(d, 5);
  EXPECT_NEAR(p.surface.exact.volume, 5.0 / 12.0 * (3 + std::sqrt(5.0)) * edge * edge * edge, 1e-12 * p.surface.exact.volume);
  // The centre is the one vertex inside; the radial rows keep the unstrained segment's edge sqrt(3/2) w.
  ASSERT_EQ(p.interior_vertices.size(), 1u);
  EXPECT_LT(norm(p.interior_vertices[0]), 1e-12 * w);
  for (const Vec3& v : s.vertices) EXPECT_NEAR(norm(v), std::sqrt(1.5) * w, 1e-12 * w);
}

// The rotations (and mirrors) the vertex set must be invariant under, to 1e-9 of its size.
std::vector<Mat3> symmetry(TwinnedKind kind) {
  const double c = std::cos(2 * std::numbers::pi / 5), s = std::sin(2 * std::numbers::pi / 5);
  if (kind == TwinnedKind::decahedron)
    return {Mat3{Vec3{c, -s, 0}, Vec3{s, c, 0}, Vec3{0, 0, 1}}, Mat3{Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, -1}},
            Mat3{Vec3{-1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}};
  // The icosahedral rotations are generated by the 2-fold about z, the 3-fold permutation of the axes and the
  // 5-fold about the vertex (0, 1, t); with the inversion, the full group.
  const double t = (1 + std::sqrt(5.0)) / 2, n = std::sqrt(1 + t * t);
  const Vec3 u{0, 1 / n, t / n};
  Mat3 five{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double cross_ij = (i == j) ? 0.0 : ((j == (i + 1) % 3) ? -u[(i + 2) % 3] : u[(i + 1) % 3]);
      five[i][j] = c * (i == j) + (1 - c) * u[i] * u[j] + s * cross_ij;
    }
  return {Mat3{Vec3{-1, 0, 0}, Vec3{0, -1, 0}, Vec3{0, 0, 1}}, Mat3{Vec3{0, 1, 0}, Vec3{0, 0, 1}, Vec3{1, 0, 0}}, five,
          Mat3{Vec3{-1, 0, 0}, Vec3{0, -1, 0}, Vec3{0, 0, -1}}};
}

const Case kTable[] = {
    {TwinnedKind::decahedron, 1.0, 0, 0, 0},       {TwinnedKind::decahedron, 1.283, 1.627, 0, 0},
    {TwinnedKind::decahedron, 1.283, 1.627, 1.7, 0.015}, {TwinnedKind::decahedron, 1.0, 1.1, 0, 0.2},
    {TwinnedKind::decahedron, 1.0, 0.95, 1.05, 0.1},  {TwinnedKind::decahedron, 10.0, 12.0, 11.5, 0.5},
    {TwinnedKind::icosahedron, 1.0, 0, 0, 0},      {TwinnedKind::icosahedron, 1.283, 1.627, 1.7, 0.015},
    {TwinnedKind::icosahedron, 1.0, 1.05, 1.1, 0.2}, {TwinnedKind::icosahedron, 1.0, 0.9, 0, 0.05},
};

TEST(TwinnedSymmetry, VertexSetsKeepTheirPointGroup) {
  for (const Case& c : kTable) {
    const TwinnedParticle p = build(c);
    std::vector<Vec3> all = p.surface.poly.vertices;
    all.insert(all.end(), p.interior_vertices.begin(), p.interior_vertices.end());
    const double tol = 1e-9 * size_of(p);
    for (const Mat3& r : symmetry(c.kind))
      for (const Vec3& v : all) {
        const Vec3 image{dot(r[0], v), dot(r[1], v), dot(r[2], v)};
        double nearest = std::numeric_limits<double>::infinity();
        for (const Vec3& x : all) nearest = std::min(nearest, distance(image, x));
        EXPECT_LT(nearest, tol) << twinned_name(c.kind) << " w100 " << c.w100 << " twin " << c.twin;
      }
  }
}

TEST(TwinnedSurface, ClosedGenusZeroWithTwinBoundariesInside) {
  for (const Case& c : kTable) {
    const TwinnedParticle p = build(c);
    const Polyhedron& s = p.surface.poly;
    SCOPED_TRACE(std::string(twinned_name(c.kind)) + " w100 " + std::to_string(c.w100) + " twin " + std::to_string(c.twin));
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(static_cast<long long>(s.vertices.size()) - static_cast<long long>(s.edges.size()) + s.facet_count, 2);
    // Every edge is the side of exactly two faces.
    for (const auto& planes : s.edge_planes) EXPECT_EQ(planes.size(), 2u);
    // The segments fill the particle without overlap: their volumes add up to the surface's, and their facet areas
    // to the surface's plus both sides of every twin boundary.
    double volume = 0.0, area = 0.0;
    for (const TwinSegment& seg : p.segments) {
      volume += seg.model.exact.volume;
      area += seg.model.exact.area;
    }
    EXPECT_NEAR(p.surface.exact.volume, volume, 1e-12 * volume);
    EXPECT_NEAR(p.surface.exact.area + 2 * p.twin_area, area, 1e-12 * area);
    EXPECT_EQ(p.twin_boundaries.size(), c.kind == TwinnedKind::decahedron ? 5u : 30u);
  }
}

TEST(TwinnedSurface, DecahedraKeepTheirMarksNotches) {
  // From the Ino ratio sqrt(3)/2 (which no metal reaches) up to the end of the {100} facets at sqrt(3).
  for (const double ratio : {0.9, 1.0, 1.15, 1.27, 1.5, 1.7})
    for (const double twin : {0.0, 0.05, 0.2}) {
      const TwinnedParticle p = build({TwinnedKind::decahedron, 1.0, ratio, 0, twin});
      EXPECT_EQ(reentrant_between_111(p, true), 5) << "w100/w111 " << ratio << " twin " << twin;
    }
}

TEST(TwinnedErrors, RefusesWhatItCannotBuild) {
  const std::vector<FamilyInput> fcc = {{'S', {1, 1, 1}, 'w', 1.0, 1}};
  TwinnedSpec spec;
  EXPECT_THROW(build_twinned(make_inputs(fcc, settle_crystal("tetragonal:1,1.2", "4/mmm")), spec), UsageError);
  EXPECT_THROW(build_twinned(make_inputs(fcc, settle_crystal("", "432")), spec), UsageError);
  EXPECT_THROW(build_twinned(make_inputs(fcc, settle_crystal("", "")), spec), UsageError);
  const std::vector<FamilyInput> based = {{'S', {1, 1, 1}, 'w', 1.0, 1}, {'B', {0, 0, 1}, 'w', 0.5, 1}};
  EXPECT_THROW(build_twinned(make_inputs(based, settle_crystal("", "m-3m")), spec), UsageError);
  for (const double twin : {-0.1, std::numeric_limits<double>::infinity(), 5.0}) {  // 5 puts the twin planes beyond the segment
    TwinnedSpec bad;
    bad.twin_energy = twin;
    EXPECT_THROW(build_twinned(make_inputs(fcc, settle_crystal("", "m-3m")), bad), UsageError) << twin;
  }
  BuildOptions bcc;
  bcc.fill = true;
  bcc.lattice_kind = 2;
  EXPECT_THROW(build_twinned(make_inputs(fcc, settle_crystal("", "m-3m")), spec, bcc), UsageError);
}

}  // namespace
}  // namespace tavex
