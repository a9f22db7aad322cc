/*
 * Checks a point against the planes in label order, stopping at the first rejection.
 */
#include "vertices/plane_tests.hpp"
#include "vertices/vertices.hpp"

namespace tavex {

namespace {

bool beyond_plane(const Variables& v, size_t i, const double x[3]) {
  return planes::HalfSpace(v.normali.row(i), v.prod(i), v.type_surf(i)).rejects(x);
}

}  // namespace

bool point_inside(Variables& v, const double point[3]) {
  // Counted before the loop, so rejected points count too.
  ++v.volte_dentro;
  for (size_t i = 1; i <= v.normali.rows(); ++i)
    if (beyond_plane(v, i, point)) return false;
  return true;
}

}  // namespace tavex
