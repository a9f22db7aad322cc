/*
 * Derives the totals of a solid from its facets, edges and vertices, then the sums per family and
 * the measures of the base. The polygon, area, normal and barycentre of each facet must be set
 * before the call. The passes depend on each other: the mean energy and the volume come first, the
 * spread and each facet's beta use them, and the families add up those betas.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "exporters/exporters.hpp"
#include "exporters/vec3.hpp"

namespace tavex {

void solid_measures(ExactSolid& s, const Inputs& inputs, const Planes& planes) {
  const size_t m = s.facets.size();
  s.faces = 0;
  s.area = 0.0;
  s.volume = 0.0;
  s.surface_energy = 0.0;
  for (size_t p = 0; p < m; ++p) {
    const ExactFacet& f = s.facets[p];
    if (f.polygon.empty()) continue;
    ++s.faces;
    s.area += f.area;
    // Divergence theorem: V = 1/3 sum over the facets of A (n . x), x any point of the facet.
    s.volume += f.area * v3::dot(f.normal, f.barycentre) / 3.0;
    s.surface_energy += planes.planes[p].w * f.area;
  }
  // Volume to the power 2/3 makes areas dimensionless. A cube of side 2 has volume 8 and v23 = 4,
  // so each facet has beta 4 / 4 = 1 and the shape factor is 24 / 4 = 6.
  const double v23 = std::cbrt(s.volume * s.volume);
  s.weighted_surface_energy = s.area > 0.0 ? s.surface_energy / s.area : 0.0;
  double spread = 0.0;
  for (size_t p = 0; p < m; ++p) {
    ExactFacet& f = s.facets[p];
    f.beta = v23 > 0.0 ? f.area / v23 : 0.0;
    if (f.polygon.empty()) continue;
    const double d = planes.planes[p].w - s.weighted_surface_energy;
    // Area-weighted variance of w about its mean; its root over the mean is the anisotropy.
    spread += (f.area / s.area) * d * d;
  }
  s.anisotropy = s.weighted_surface_energy != 0.0 ? std::sqrt(spread) / s.weighted_surface_energy : 0.0;
  s.shape_factor = v23 > 0.0 ? s.area / v23 : 0.0;
  s.effective_radius = std::cbrt(3.0 * s.volume / (4.0 * std::numbers::pi));
  s.edge_length = 0.0;
  for (const auto& e : s.edges) s.edge_length += v3::norm(v3::sub(s.vertices[e[1]], s.vertices[e[0]]));

  s.families.assign(inputs.families.size(), ExactFamily{});
  for (size_t p = 0; p < m; ++p) {
    ExactFamily& fam = s.families[static_cast<size_t>(planes.planes[p].family)];
    const ExactFacet& f = s.facets[p];
    // Planes without a facet count here too, but not in planes_on_solid.
    ++fam.planes;
    if (!f.polygon.empty()) ++fam.planes_on_solid;
    fam.area += f.area;
    fam.beta += f.beta;
  }
  for (ExactFamily& fam : s.families) fam.area_fraction = s.area > 0.0 ? fam.area / s.area : 0.0;

  s.base.reset();
  if (planes.base >= 0) {
    const Plane& b = planes.planes[static_cast<size_t>(planes.base)];
    ExactBase base;
    double top = -std::numeric_limits<double>::infinity();
    for (const Vec3& v : s.vertices) top = std::max(top, v3::dot(b.unit, v));
    base.height = std::max(0.0, top);  // as out.AR.dat measures it: from the origin, never below 0
    // Uses the unclamped top, so it is the true distance from the base plane to the farthest
    // vertex along b.unit.
    base.height_above_base = top - b.w;
    base.base_area = s.facets[static_cast<size_t>(planes.base)].area;
    base.aspect_ratio = base.base_area > 0.0 ? base.height / std::sqrt(base.base_area)
                                             : std::numeric_limits<double>::infinity();
    s.base = base;
  }
}

}  // namespace tavex
