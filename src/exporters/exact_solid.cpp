/*
 * Builds one facet per plane from the full-precision vertices, then derives the edges, the closed
 * flag and the scalar measures. The order matters: is_closed_surface takes the edge count, and
 * solid_measures works from the facets.
 */
#include <algorithm>

#include "exporters/exporters.hpp"
#include "exporters/tolerances.hpp"
#include "exporters/vec3.hpp"

namespace tavex {

ExactSolid exact_solid(const Inputs& inputs, const Planes& planes, const Solid& solid) {
  ExactSolid s;
  s.vertices = solid.vertices_exact;
  double size = 0.0;
  for (const Vec3& v : s.vertices) size = std::max(size, v3::norm(v));
  // Scales with the square of the largest vertex distance from the origin, so the cut-off does not
  // depend on the length unit.
  const double least_area = kFacetAreaFraction * size * size;
  s.facets.resize(planes.planes.size());
  for (size_t p = 0; p < planes.planes.size(); ++p) {
    ExactFacet& f = s.facets[p];
    f.normal = outward_normal(planes.planes[p]);
    // The slot keeps its normal and an empty polygon, so facet index and plane index stay equal.
    if (planes.planes[p].is_copy) continue;
    std::vector<int> polygon = facet_polygon(static_cast<int>(p), f.normal, s.vertices, solid.vertex_planes);
    const PolygonMeasure m = polygon_measure(polygon, s.vertices, f.normal);
    if (polygon.size() < 3 || m.area <= least_area) continue;
    f.polygon = std::move(polygon);
    f.area = m.area;
    f.barycentre = m.centroid;
  }
  s.edges = facet_edges(s.facets);
  s.closed = is_closed_surface(s.facets, s.vertices.size(), s.edges.size());
  solid_measures(s, inputs, planes);
  return s;
}

}  // namespace tavex
