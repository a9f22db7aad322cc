#include <algorithm>
#include <cmath>
#include <limits>

#include "atomistic/atomistic_parts.hpp"

namespace tavex {

bool plane_is_tested(const Variables& v, size_t i) {
  const char letter = v.type_surf(i);
  return letter == 'S' || letter == 'B';
}

planes::HalfSpace plane_test(const Variables& v, size_t i) {
  return planes::HalfSpace(v.normali.row(i), v.prod(i), v.type_surf(i));
}

bool point_inside_atomistic(const Variables& v, const Vec3& punto) {
  for (size_t i = 1; i <= v.normali.rows(); ++i) {
    if (plane_is_tested(v, i) && plane_test(v, i).rejects(punto.data())) return false;
  }
  return true;
}

namespace {

// The radius of a ball about the origin inside every tested plane, shrunk by
// 1e-9 so that the rounding of |p|^2 and of prod / |n| cannot carry a point of
// the ball onto a plane; 0 when some tested plane is a base plane or does not
// keep the origin's side with room. Inside the ball n . p < prod, so each test
// passes with its whole slack t to spare, as long as the rounding of the test
// itself (below 6u(prod + 1.5 |n| R) + 2ut) stays below t: checked here too.
double inner_radius(const Variables& v) {
  constexpr double u = 0x1p-53;
  constexpr double t = 1e-5;
  double radius = std::numeric_limits<double>::infinity();
  double largest_prod = 0.0, largest_norm = 0.0;
  bool any = false;
  for (size_t i = 1; i <= v.normali.rows(); ++i) {
    const char letter = v.type_surf(i);
    if (letter != 'S' && letter != 'B') continue;
    if (letter == 'B' || !(v.prod(i) > 0.0)) return 0.0;
    const int* n = v.normali.row(i);
    double nn = 0.0;
    for (int c = 0; c < 3; ++c) nn += static_cast<double>(n[c]) * static_cast<double>(n[c]);
    const double norm = std::sqrt(nn);
    radius = std::min(radius, v.prod(i) / norm);
    largest_prod = std::max(largest_prod, v.prod(i));
    largest_norm = std::max(largest_norm, norm);
    any = true;
  }
  if (!any || !std::isfinite(radius)) return 0.0;
  radius *= 1.0 - 1e-9;
  if (!(6.0 * u * (largest_prod + 1.5 * largest_norm * radius) + 2.0 * u * t < 0.5 * t)) return 0.0;
  return radius;
}

}  // namespace

InsidePlanes::InsidePlanes(const Variables& v) {
  for (size_t i = 1; i <= v.normali.rows(); ++i) {
    if (plane_is_tested(v, i)) tests_.push_back(plane_test(v, i));
  }
  const double r = inner_radius(v);
  inner_r2_ = r * r;
}

}  // namespace tavex
