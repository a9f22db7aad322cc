#include "vertices/vertices.hpp"

namespace tavex {

namespace {

constexpr double kSlack = 1e-5;  // along the chosen axis

// Whether the point lies beyond plane i by more than the slack, measured along
// the last axis on which the plane's normal has a nonzero component.
bool beyond_plane(const Variables& v, size_t i, const double x[3]) {
  const int* n = v.normali.row(i);
  const int e = n[2] != 0 ? 2 : (n[1] != 0 ? 1 : 0);  // 0-based: z, else y, else x
  const int c1 = (e + 1) % 3;                        // the other two axes in cyclic order
  const int c2 = (e + 2) % 3;
  const double z = (v.prod(i) - static_cast<double>(n[c1]) * x[c1] - static_cast<double>(n[c2]) * x[c2]) /
                   static_cast<double>(n[e]);
  // An ordinary plane keeps the side against its normal, a base plane the side along it.
  const bool keeps_below = (v.type_surf(i) == 'B') == (n[e] < 0);
  return keeps_below ? x[e] > z + kSlack : x[e] < z - kSlack;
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
