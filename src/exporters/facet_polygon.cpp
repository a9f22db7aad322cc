#include <algorithm>
#include <cmath>

#include "exporters/exporters.hpp"
#include "exporters/vec3.hpp"

namespace tavex {

std::vector<int> facet_polygon(int p, const Vec3& normal, const std::vector<Vec3>& vertices,
                               const std::vector<std::vector<int>>& vertex_planes) {
  std::vector<int> on;
  for (size_t v = 0; v < vertex_planes.size(); ++v) {
    if (std::find(vertex_planes[v].begin(), vertex_planes[v].end(), p) != vertex_planes[v].end()) {
      on.push_back(static_cast<int>(v));
    }
  }
  if (on.size() < 3) return on;
  // A convex polygon: its vertices in order of angle about their mean, in a right-handed frame
  // (e1, e2, normal), are counter-clockwise seen from where the normal points.
  Vec3 c{0.0, 0.0, 0.0};
  for (int v : on) c = v3::add(c, vertices[v]);
  c = v3::scale(c, 1.0 / static_cast<double>(on.size()));
  Vec3 e1 = v3::sub(vertices[on[0]], c);
  e1 = v3::sub(e1, v3::scale(normal, v3::dot(e1, normal)));
  e1 = v3::scale(e1, 1.0 / v3::norm(e1));
  const Vec3 e2 = v3::cross(normal, e1);
  std::vector<std::pair<double, int>> by_angle;
  for (int v : on) {
    const Vec3 d = v3::sub(vertices[v], c);
    by_angle.emplace_back(std::atan2(v3::dot(d, e2), v3::dot(d, e1)), v);
  }
  std::sort(by_angle.begin(), by_angle.end());
  std::vector<int> polygon;
  for (const auto& [angle, v] : by_angle) polygon.push_back(v);
  return polygon;
}

}  // namespace tavex
