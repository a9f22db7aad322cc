// The union of the segments: one closed surface of their outer facets, the twin boundaries inside it.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "tavex/errors.hpp"
#include "tavex/tolerances.hpp"
#include "twin/twin_parts.hpp"

namespace tavex {

namespace {

// A vertex of a segment: segment k, vertex i of its polyhedron.
struct SegmentVertex {
  size_t segment;
  size_t vertex;
};

// Groups the segments' vertices that lie closer than `merge`: per segment, per vertex, the group's number, the
// groups numbered in order of their first vertex (segment order, then vertex order).
std::vector<std::vector<int>> vertex_groups(const std::vector<TwinSegment>& segments, double merge,
                                            std::vector<Vec3>& points) {
  std::vector<SegmentVertex> all;
  for (size_t k = 0; k < segments.size(); ++k)
    for (size_t i = 0; i < segments[k].model.poly.vertices.size(); ++i) all.push_back({k, i});
  const auto at = [&](size_t n) -> const Vec3& { return segments[all[n].segment].model.poly.vertices[all[n].vertex]; };
  std::vector<size_t> by_x(all.size());
  std::iota(by_x.begin(), by_x.end(), size_t{0});
  std::stable_sort(by_x.begin(), by_x.end(), [&](size_t a, size_t b) { return at(a)[0] < at(b)[0]; });
  // Vertices closer than the merge distance are one (a union of sets whose root is its earliest member).
  std::vector<size_t> root(all.size());
  std::iota(root.begin(), root.end(), size_t{0});
  const auto find = [&](size_t n) {
    while (root[n] != n) n = root[n] = root[root[n]];
    return n;
  };
  for (size_t s = 0; s < by_x.size(); ++s)
    for (size_t u = s + 1; u < by_x.size() && at(by_x[u])[0] - at(by_x[s])[0] < merge; ++u)
      if (distance(at(by_x[s]), at(by_x[u])) < merge) {
        const size_t a = find(by_x[s]), b = find(by_x[u]);
        root[std::max(a, b)] = std::min(a, b);
      }
  std::vector<int> group(all.size(), -1);
  std::vector<std::vector<int>> out(segments.size());
  for (size_t n = 0; n < all.size(); ++n) {
    const size_t r = find(n);
    if (r == n) {
      group[n] = static_cast<int>(points.size());
      points.push_back(at(n));
    }
    out[all[n].segment].push_back(group[r]);
  }
  return out;
}

bool is_twin(const TwinSegment& s, int plane) {
  return std::find(s.twin_planes.begin(), s.twin_planes.end(), plane) != s.twin_planes.end();
}

// The polygon of plane q of segment k in group numbers.
std::vector<int> mapped(const TwinSegment& s, const std::vector<int>& group, int q) {
  std::vector<int> out;
  for (int v : s.model.poly.facets[static_cast<size_t>(q)].polygon) out.push_back(group[static_cast<size_t>(v)]);
  return out;
}

std::vector<int> sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

void join_segments(TwinnedParticle& particle) {
  const std::vector<TwinSegment>& segs = particle.segments;
  double merge = 0.0;
  for (const TwinSegment& s : segs) merge = std::fmax(merge, s.model.planes.tol.vertex_merge);
  std::vector<Vec3> points;
  const std::vector<std::vector<int>> group = vertex_groups(segs, merge, points);

  // The faces: every facet of a plane that is not a twin plane, segment by segment.
  std::vector<std::vector<int>> polygons;
  particle.faces.clear();
  for (size_t k = 0; k < segs.size(); ++k) {
    const Model& m = segs[k].model;
    for (size_t q = 0; q < m.planes.planes.size(); ++q) {
      if (m.poly.facets[q].polygon.empty() || is_twin(segs[k], static_cast<int>(q))) continue;
      particle.faces.push_back({static_cast<int>(k), static_cast<int>(q)});
      polygons.push_back(mapped(segs[k], group[k], static_cast<int>(q)));
    }
  }
  // The vertices on a face come first, in group order; the others (inside the particle) after them.
  std::vector<int> number(points.size(), -1);
  std::vector<char> on_face(points.size(), 0);
  for (const auto& poly : polygons)
    for (int g : poly) on_face[static_cast<size_t>(g)] = 1;
  Polyhedron& p = particle.surface.poly;
  p = Polyhedron{};
  particle.interior_vertices.clear();
  for (size_t g = 0; g < points.size(); ++g)
    if (on_face[g]) {
      number[g] = static_cast<int>(p.vertices.size());
      p.vertices.push_back(points[g]);
    }
  for (size_t g = 0; g < points.size(); ++g)
    if (!on_face[g]) {
      number[g] = static_cast<int>(p.vertices.size() + particle.interior_vertices.size());
      particle.interior_vertices.push_back(points[g]);
    }
  for (const Vec3& x : p.vertices)
    p.printed_vertices.push_back({printed_value(x[0], kVertexDecimals), printed_value(x[1], kVertexDecimals),
                                  printed_value(x[2], kVertexDecimals)});
  for (auto& poly : polygons)
    for (int& g : poly) g = number[static_cast<size_t>(g)];

  // One plane per face: the segment's plane, its w the family's.
  Planes& planes = particle.surface.planes;
  planes = Planes{};
  planes.cartesian = true;
  planes.tol = segs.front().model.planes.tol;
  std::vector<std::vector<int>> vertex_faces(p.vertices.size());
  for (size_t f = 0; f < polygons.size(); ++f) {
    const TwinnedFace& face = particle.faces[f];
    Plane pl = segs[static_cast<size_t>(face.segment)].model.planes.planes[static_cast<size_t>(face.plane)];
    pl.w = particle.surface.inputs.families[static_cast<size_t>(pl.family)].w;
    pl.rhs = pl.w;
    pl.is_copy = false;
    planes.planes.push_back(pl);
    Facet facet;
    facet.polygon = polygons[f];
    facet.vertices = sorted(polygons[f]);
    for (int v : facet.vertices) vertex_faces[static_cast<size_t>(v)].push_back(static_cast<int>(f));
    p.facets.push_back(std::move(facet));
  }
  for (const std::vector<int>& faces : vertex_faces) p.vertex_planes.push_back(faces);
  p.facet_count = static_cast<int>(polygons.size());
  // The edges: the polygons' sides, with the faces along each (1-based, in face order).
  std::vector<std::pair<std::array<int, 2>, int>> sides;
  for (size_t f = 0; f < polygons.size(); ++f)
    for (size_t i = 0; i < polygons[f].size(); ++i) {
      const int a = polygons[f][i], b = polygons[f][(i + 1) % polygons[f].size()];
      sides.push_back({{std::min(a, b), std::max(a, b)}, static_cast<int>(f) + 1});
    }
  std::sort(sides.begin(), sides.end());
  std::vector<int> along_edge;
  for (size_t k = 0; k < sides.size(); ++k) {
    along_edge.push_back(sides[k].second);
    if (k + 1 == sides.size() || sides[k + 1].first != sides[k].first) {
      p.edges.push_back(sides[k].first);
      p.edge_planes.push_back(along_edge);
      along_edge.clear();
    }
  }
  p.closed = is_closed(p);

  // How the surface turns at each edge: along the first face's side a -> b, (n1 x n2) . (b - a) is positive where
  // it turns outwards, negative where inwards, 0 between two faces of one plane.
  particle.reentrant_edges.clear();
  particle.flat_edges.clear();
  for (size_t e = 0; e < p.edges.size(); ++e) {
    if (p.edge_planes[e].size() != 2) continue;
    const int f1 = p.edge_planes[e][0] - 1, f2 = p.edge_planes[e][1] - 1;
    const std::vector<int>& poly = polygons[static_cast<size_t>(f1)];
    const size_t i = static_cast<size_t>(std::find(poly.begin(), poly.end(), p.edges[e][0]) - poly.begin());
    const bool forward = poly[(i + 1) % poly.size()] == p.edges[e][1];
    const Vec3 along = sub(p.vertices[static_cast<size_t>(p.edges[e][forward ? 1 : 0])],
                           p.vertices[static_cast<size_t>(p.edges[e][forward ? 0 : 1])]);
    const Vec3 turn = cross(planes.planes[static_cast<size_t>(f1)].unit, planes.planes[static_cast<size_t>(f2)].unit);
    if (norm(turn) < tol::kFlatEdge) {
      particle.flat_edges.push_back(p.edges[e]);
    } else if (dot(turn, along) < 0.0) {
      particle.reentrant_edges.push_back(p.edges[e]);
    }
  }

  // The twin boundaries: each shared plane once, from the lower segment; both segments must have one facet there.
  particle.twin_boundaries.clear();
  particle.twin_area = 0.0;
  for (size_t k = 0; k < segs.size(); ++k) {
    const TwinSegment& s = segs[k];
    for (size_t j = 0; j < s.twin_planes.size(); ++j) {
      const int q = s.twin_planes[j];
      if (s.model.poly.facets[static_cast<size_t>(q)].polygon.empty())
        throw UsageError("the twin energy is too large: a segment's twin plane carries no facet");
      const size_t other = static_cast<size_t>(s.neighbours[j]);
      if (other < k) continue;
      const TwinSegment& o = segs[other];
      int q_other = -1;
      for (size_t i = 0; i < o.neighbours.size(); ++i)
        if (static_cast<size_t>(o.neighbours[i]) == k) q_other = o.twin_planes[i];
      TwinBoundary b;
      b.segments = {static_cast<int>(k), static_cast<int>(other)};
      b.planes = {q, q_other};
      b.polygon = mapped(s, group[k], q);
      for (int& g : b.polygon) g = number[static_cast<size_t>(g)];
      std::vector<int> seen_other = mapped(o, group[other], q_other);
      for (int& g : seen_other) g = number[static_cast<size_t>(g)];
      // Two segments that do not meet on the whole plane leave the surface open.
      if (sorted(b.polygon) != sorted(seen_other)) p.closed = false;
      b.normal = s.model.planes.planes[static_cast<size_t>(q)].unit;
      b.area = s.model.exact.facets[static_cast<size_t>(q)].area;
      particle.twin_area += b.area;
      particle.twin_boundaries.push_back(std::move(b));
    }
  }
}

}  // namespace tavex
