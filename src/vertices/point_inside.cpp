#include "vertices/plane_tests.hpp"
#include "vertices/vertices.hpp"

namespace tavex {

namespace {

bool beyond_plane(const Variables& v, size_t i, const double x[3]) {
  return planes::HalfSpace(v.normali.row(i), v.prod(i), v.type_surf(i)).rejects(x);
}

}  // namespace

bool point_inside(Variables& v, const double point[3]) {
  ++v.volte_dentro;
  const size_t M = v.normali.rows();
  // The verdict needs every plane, so the order of the tests is free: the
  // plane that rejected the previous point goes first.
  const auto first = static_cast<size_t>(v.last_rejecting_plane);
  if (first >= 1 && first <= M && beyond_plane(v, first, point)) return false;
  for (size_t i = 1; i <= M; ++i) {
    if (i != first && beyond_plane(v, i, point)) {
      v.last_rejecting_plane = static_cast<int>(i);
      return false;
    }
  }
  return true;
}

}  // namespace tavex
