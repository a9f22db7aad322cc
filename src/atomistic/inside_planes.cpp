#include <algorithm>
#include <cmath>
#include <limits>

#include "atomistic/atomistic_parts.hpp"
#include "model/tolerances.hpp"

namespace tavex {

bool plane_is_tested(const Plane& p) { return p.type == 'S' || p.type == 'B'; }

planes::HalfSpace plane_test(const Plane& p, bool cartesian, double scale) {
  return planes::half_space(p, cartesian, tol::kAtomSlack * scale);
}

namespace {

// The radius of a ball about the origin inside every tested plane, shrunk so
// that the rounding of |p|^2 and of rhs / |n| cannot carry a point of the ball
// onto a plane; 0 when some tested plane is a base plane or does not keep the
// origin's side with room. Inside the ball n . p < rhs, so each test passes with
// its whole slack t to spare, as long as the rounding of the test itself (below
// 6u(rhs + 1.5 |n| R) + 2ut) stays below t: checked here too.
double inner_radius(const Planes& planes) {
  constexpr double u = 0x1p-53;
  const double t = tol::kAtomSlack * planes.scale;
  double radius = std::numeric_limits<double>::infinity();
  double largest_prod = 0.0, largest_norm = 0.0;
  bool any = false;
  for (const Plane& p : planes.planes) {
    if (!plane_is_tested(p)) continue;
    if (p.type == 'B' || !(p.rhs > 0.0)) return 0.0;
    double nn = 0.0;
    for (int c = 0; c < 3; ++c) nn += p.normal[c] * p.normal[c];
    const double norm = std::sqrt(nn);
    radius = std::min(radius, p.rhs / norm);
    largest_prod = std::max(largest_prod, p.rhs);
    largest_norm = std::max(largest_norm, norm);
    any = true;
  }
  if (!any || !std::isfinite(radius)) return 0.0;
  radius *= 1.0 - tol::kInnerBallShrink;
  if (!(6.0 * u * (largest_prod + 1.5 * largest_norm * radius) + 2.0 * u * t < 0.5 * t)) return 0.0;
  return radius;
}

}  // namespace

InsidePlanes::InsidePlanes(const Planes& planes) {
  for (const Plane& p : planes.planes) {
    if (plane_is_tested(p)) tests_.push_back(plane_test(p, planes.cartesian, planes.scale));
  }
  const double r = inner_radius(planes);
  inner_r2_ = r * r;
}

}  // namespace tavex
