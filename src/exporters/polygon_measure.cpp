#include "exporters/exporters.hpp"
#include "exporters/vec3.hpp"

namespace tavex {

PolygonMeasure polygon_measure(const std::vector<int>& polygon, const std::vector<Vec3>& vertices,
                               const Vec3& normal) {
  PolygonMeasure m;
  if (polygon.size() < 3) return m;
  // Fan from the first vertex: exact for a planar polygon, and the differences keep the digits
  // that coordinates far from the origin would lose.
  const Vec3& o = vertices[polygon[0]];
  Vec3 moment{0.0, 0.0, 0.0};
  for (size_t i = 1; i + 1 < polygon.size(); ++i) {
    const Vec3& a = vertices[polygon[i]];
    const Vec3& b = vertices[polygon[i + 1]];
    const double t = 0.5 * v3::dot(v3::cross(v3::sub(a, o), v3::sub(b, o)), normal);
    m.area += t;
    const Vec3 centre = v3::scale(v3::add(v3::add(o, a), b), 1.0 / 3.0);
    moment = v3::add(moment, v3::scale(centre, t));
  }
  if (m.area != 0.0) m.centroid = v3::scale(moment, 1.0 / m.area);
  return m;
}

}  // namespace tavex
