/*
 * Gives a plane's unit normal, reversed for a plane of type 'B'.
 */
#include "exporters/exporters.hpp"

namespace tavex {

Vec3 outward_normal(const Plane& plane) {
  if (plane.type == 'B') return {-plane.unit[0], -plane.unit[1], -plane.unit[2]};
  return plane.unit;
}

}  // namespace tavex
