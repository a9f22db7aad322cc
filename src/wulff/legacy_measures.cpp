// The legacy measures: heights over the base, edge lengths, facet areas by the barycentre fan, pyramid volumes,
// shape factors and the aspect ratio, all as the legacy result files give them.
#include <cmath>
#include <cstdint>
#include <limits>

#include "tavex/measures.hpp"

namespace tavex {

namespace {

// Area of a triangle by Heron's formula (0 for collinear points).
double area_triangle(const Vec3& v1, const Vec3& v2, const Vec3& v3) {
  const double a = distance(v1, v2);
  const double b = distance(v1, v3);
  const double c = distance(v2, v3);
  const double p = 0.5 * ((b + a) + c);
  const double product = ((p * (p - a)) * (p - b)) * (p - c);
  // Collinear points can leave the product a rounding error below zero; their area is 0, not a NaN that would
  // poison the facet sum.
  return std::sqrt(product < 0.0 ? 0.0 : product);
}

// c = a x b in 32-bit integer arithmetic, formed unsigned so that an overflow wraps instead of being undefined.
Hkl cross_wrapping(const Hkl& a, const Hkl& b) {
  auto term = [](int p, int q, int r, int s) {
    const auto u = [](int x) { return static_cast<uint32_t>(x); };
    return static_cast<int>(u(p) * u(q) - u(r) * u(s));
  };
  return {term(a[1], b[2], a[2], b[1]), term(a[2], b[0], a[0], b[2]), term(a[0], b[1], a[1], b[0])};
}

// Mean of the vertices in the walk's first nv slots, skipping empty ones.
Vec3 mean_of_slots(const std::vector<Vec3>& v, const std::vector<int>& slots, int nv) {
  Vec3 bar{};
  for (int c = 0; c < 3; ++c) {
    double sum = 0.0;
    int count = 0;
    for (int pos = 0; pos < nv; ++pos) {
      if (slots[static_cast<size_t>(pos)] == 0) continue;
      sum += v[static_cast<size_t>(slots[static_cast<size_t>(pos)] - 1)][c];
      ++count;
    }
    bar[c] = sum / count;
  }
  return bar;
}

// The fan of triangles from the barycentre over the walk's sides.
double fan_area(const std::vector<Vec3>& v, const std::vector<int>& slots, int found, const Vec3& bar) {
  double area = 0.0;
  for (int k = 0; k < found; ++k)
    area += area_triangle(v[static_cast<size_t>(slots[static_cast<size_t>(k)] - 1)],
                          v[static_cast<size_t>(slots[static_cast<size_t>(k) + 1] - 1)], bar);
  return area;
}

void heights(const Planes& planes, const Polyhedron& p, LegacyMeasures& m) {
  if (planes.base < 0) return;
  const Plane& base = planes.planes[static_cast<size_t>(planes.base)];
  for (size_t v = 0; v < p.vertices.size(); ++v) {
    const double h = dot(base.normal, p.vertices[v]) / base.norm;
    m.heights.push_back(h);
    if (h > m.height) {
      m.height = h;
      m.highest_vertex = static_cast<int>(v) + 1;
    }
  }
}

void edges(const Planes& planes, const Polyhedron& p, LegacyMeasures& m) {
  for (size_t e = 0; e < p.edges.size(); ++e) {
    const Vec3& a = p.printed_vertices[static_cast<size_t>(p.edges[e][0])];
    const Vec3& b = p.printed_vertices[static_cast<size_t>(p.edges[e][1])];
    m.edge_lengths.push_back(distance(a, b));
    const std::span<const int> common = p.edge_planes[e];
    m.edge_directions.push_back(cross_wrapping(planes.planes[static_cast<size_t>(common[0] - 1)].hkl,
                                               planes.planes[static_cast<size_t>(common[1] - 1)].hkl));
  }
}

void facets(const Polyhedron& p, LegacyMeasures& m) {
  const size_t M = p.facets.size();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  m.facet_areas.assign(M, 0.0);
  m.facet_barycentres.assign(M, {nan, nan, nan});
  for (size_t q = 0; q < M; ++q) {
    const Facet& f = p.facets[q];
    if (f.walk.empty()) continue;
    const int nv = static_cast<int>(f.walk.size()) - 1;
    const Vec3 bar = mean_of_slots(p.printed_vertices, f.walk, nv);
    m.facet_barycentres[q] = bar;
    m.facet_areas[q] = fan_area(p.printed_vertices, f.walk, f.walk_found, bar);
  }
}

// A plane whose area is below the threshold carries no pyramid (an area exactly at it does).
bool has_pyramid(double area, const Tolerances& tol) { return std::fabs(area) >= tol.facet_area_volume; }

void volumes(const Inputs& inputs, const Planes& planes, const Polyhedron& p, LegacyMeasures& m) {
  // Plain mean of the vertices; with no vertex it is 0/0, not a number.
  const size_t V = p.printed_vertices.size();
  Vec3 bar{0.0, 0.0, 0.0};
  for (const Vec3& x : p.printed_vertices)
    for (int c = 0; c < 3; ++c) bar[c] += x[c];
  for (int c = 0; c < 3; ++c) bar[c] = bar[c] / static_cast<double>(V);
  m.centre = bar;
  const size_t M = planes.planes.size();
  m.volume = 0.0;
  m.pyramid_volumes.assign(M, 0.0);
  m.pyramid_heights.assign(M, 0.0);
  for (size_t i = 0; i < M; ++i) {
    const Plane& pl = planes.planes[i];
    const double area = m.facet_areas[i];
    if (!has_pyramid(area, planes.tol)) continue;
    double d = pl.unit[0] * bar[0];
    d = d + pl.unit[1] * bar[1];
    d = d + pl.unit[2] * bar[2];
    double h = pl.w - d;
    if (h < 0) h = -h;
    m.pyramid_heights[i] = h;
    m.pyramid_volumes[i] = area * h / 3;
  }
  for (size_t i = 0; i < M; ++i) m.volume = m.volume + m.pyramid_volumes[i];
  const double w23 = std::pow(m.volume, 0.6666666666666666);
  m.beta_planes.assign(M, 0.0);
  for (size_t i = 0; i < M; ++i) m.beta_planes[i] = m.facet_areas[i] / w23;
  // A family's beta is the sum over its planes, which follow those of the family before it.
  m.beta_families.assign(inputs.families.size(), 0.0);
  size_t j = 0;
  for (size_t k = 0; k < inputs.families.size(); ++k) {
    double sum = 0.0;
    for (int r = 0; r < inputs.families[k].plane_count; ++r) sum = sum + m.beta_planes[j++];
    m.beta_families[k] = sum;
  }
  (void)p;
}

}  // namespace

LegacyMeasures legacy_measures(const Inputs& inputs, const Planes& planes, const Polyhedron& p) {
  LegacyMeasures m;
  heights(planes, p, m);
  edges(planes, p, m);
  facets(p, m);
  volumes(inputs, planes, p, m);
  m.has_base = planes.base >= 0;
  m.base_area = m.has_base ? m.facet_areas[static_cast<size_t>(planes.base)] : 0.0;
  // Without a base facet area_base is 0: Infinity, or NaN when the height is 0 too.
  m.aspect_ratio = m.height / std::sqrt(m.base_area);
  return m;
}

}  // namespace tavex
