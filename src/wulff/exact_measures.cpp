// The measures at full precision from the counter-clockwise polygons.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "tavex/measures.hpp"

namespace tavex {

namespace {

struct PolygonMeasure {
  double area = 0.0;
  Vec3 centroid{};
};

// The area and area centroid of a planar polygon, its area signed positive when it winds counter-clockwise
// around `normal`. Fewer than three vertices: 0 and the origin.
PolygonMeasure polygon_measure(const std::vector<int>& polygon, const std::vector<Vec3>& vertices,
                               const Vec3& normal) {
  PolygonMeasure m;
  if (polygon.size() < 3) return m;
  // Fan from the first vertex: exact for a planar polygon, and the differences keep the digits that coordinates
  // far from the origin would lose.
  const Vec3& o = vertices[static_cast<size_t>(polygon[0])];
  Vec3 moment{0.0, 0.0, 0.0};
  for (size_t i = 1; i + 1 < polygon.size(); ++i) {
    const Vec3& a = vertices[static_cast<size_t>(polygon[i])];
    const Vec3& b = vertices[static_cast<size_t>(polygon[i + 1])];
    const double t = 0.5 * dot(cross(sub(a, o), sub(b, o)), normal);
    m.area += t;
    const Vec3 centre = scale(add(add(o, a), b), 1.0 / 3.0);
    moment = add(moment, scale(centre, t));
  }
  if (m.area != 0.0) m.centroid = scale(moment, 1.0 / m.area);
  return m;
}

}  // namespace

ExactMeasures exact_measures(const Inputs& inputs, const Planes& planes, const Polyhedron& p) {
  ExactMeasures s;
  const size_t m = planes.planes.size();
  s.facets.resize(m);
  for (size_t q = 0; q < m; ++q) {
    ExactFacet& f = s.facets[q];
    f.normal = outward_normal(planes.planes[q]);
    const PolygonMeasure pm = polygon_measure(p.facets[q].polygon, p.vertices, f.normal);
    f.area = pm.area;
    f.barycentre = pm.centroid;
  }
  for (size_t q = 0; q < m; ++q) {
    const ExactFacet& f = s.facets[q];
    if (p.facets[q].polygon.empty()) continue;
    s.area += f.area;
    // Divergence theorem: V = 1/3 sum over the facets of A (n . x), x any point of the facet.
    s.volume += f.area * dot(f.normal, f.barycentre) / 3.0;
    s.surface_energy += planes.planes[q].w * f.area;
  }
  const double v23 = std::cbrt(s.volume * s.volume);
  s.weighted_surface_energy = s.area > 0.0 ? s.surface_energy / s.area : 0.0;
  double spread = 0.0;
  for (size_t q = 0; q < m; ++q) {
    ExactFacet& f = s.facets[q];
    f.beta = v23 > 0.0 ? f.area / v23 : 0.0;
    if (p.facets[q].polygon.empty()) continue;
    const double d = planes.planes[q].w - s.weighted_surface_energy;
    spread += (f.area / s.area) * d * d;
  }
  s.anisotropy = s.weighted_surface_energy != 0.0 ? std::sqrt(spread) / s.weighted_surface_energy : 0.0;
  s.shape_factor = v23 > 0.0 ? s.area / v23 : 0.0;
  s.effective_radius = std::cbrt(3.0 * s.volume / (4.0 * std::numbers::pi));
  for (const auto& e : p.edges)
    s.edge_length += norm(sub(p.vertices[static_cast<size_t>(e[1])], p.vertices[static_cast<size_t>(e[0])]));

  s.families.assign(inputs.families.size(), ExactFamily{});
  for (size_t q = 0; q < m; ++q) {
    ExactFamily& fam = s.families[static_cast<size_t>(planes.planes[q].family)];
    const ExactFacet& f = s.facets[q];
    ++fam.planes;
    if (!p.facets[q].polygon.empty()) ++fam.planes_on_solid;
    fam.area += f.area;
    fam.beta += f.beta;
  }
  for (ExactFamily& fam : s.families) fam.area_fraction = s.area > 0.0 ? fam.area / s.area : 0.0;

  if (planes.base >= 0) {
    const Plane& b = planes.planes[static_cast<size_t>(planes.base)];
    ExactBase base;
    double top = -std::numeric_limits<double>::infinity();
    for (const Vec3& v : p.vertices) top = std::max(top, dot(b.unit, v));
    base.height = std::max(0.0, top);  // as the legacy aspect ratio measures it: from the origin, never below 0
    base.height_above_base = top - b.w;
    base.base_area = s.facets[static_cast<size_t>(planes.base)].area;
    const std::vector<int>& polygon = p.facets[static_cast<size_t>(planes.base)].polygon;
    for (size_t i = 0; i < polygon.size(); ++i)
      for (size_t j = 0; j < i; ++j)
        base.base_width = std::max(base.base_width, distance(p.vertices[static_cast<size_t>(polygon[i])],
                                                             p.vertices[static_cast<size_t>(polygon[j])]));
    base.aspect_ratio = base.base_area > 0.0 ? base.height / std::sqrt(base.base_area)
                                             : std::numeric_limits<double>::infinity();
    s.base = base;
  }
  return s;
}

}  // namespace tavex
