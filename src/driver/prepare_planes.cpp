#include <cmath>
#include <cstdint>

#include "crystal/crystal.hpp"
#include "driver/driver.hpp"
#include "model/tolerances.hpp"

namespace tavex {

namespace {

// Same direction (of the indices: a lattice's normal is linear in them): cross product zero and dot product
// positive. Products of two
// 32-bit components fit in 64 bits; no sums are formed, so nothing overflows.
bool same_direction(const std::array<int, 3>& a, const std::array<int, 3>& b) {
  auto p = [](int x, int y) { return static_cast<int64_t>(x) * y; };
  if (p(a[1], b[2]) != p(a[2], b[1]) || p(a[2], b[0]) != p(a[0], b[2]) || p(a[0], b[1]) != p(a[1], b[0]))
    return false;
  for (int c = 0; c < 3; ++c)
    if (a[c] != 0) return (a[c] > 0) == (b[c] > 0);
  return false;
}

// Parallel planes this close pass each other's inside test everywhere: the displacement between them along the
// axis the test compares on (the last one on which the normal is not 0) is within the axis slack; with real unit
// normals (--lattice) the test measures along the normal, so their distance is.
bool within_slack(const Plane& a, const Plane& b, double scale, bool cartesian) {
  if (a.w == b.w) return true;
  if (cartesian) return std::fabs(a.w - b.w) <= tol::kAxisSlack * scale;
  const int e = a.hkl[2] != 0 ? 2 : (a.hkl[1] != 0 ? 1 : 0);
  return std::fabs(a.w - b.w) * a.norm <= tol::kAxisSlack * scale * std::fabs(static_cast<double>(a.hkl[e]));
}

}  // namespace

void prepare_planes(Planes& planes, const CrystalLattice* lattice) {
  std::vector<Plane>& ps = planes.planes;
  planes.cartesian = lattice != nullptr;
  for (Plane& p : ps) {
    if (lattice) {
      p.unit = unit_normal(*lattice, p.hkl);
      p.normal = p.unit;
      p.norm = 1.0;
    } else {
      uint64_t s = 0;  // the sum of squares in integers, then converted to real
      for (int c = 0; c < 3; ++c) s += static_cast<uint64_t>(static_cast<int64_t>(p.hkl[c]) * p.hkl[c]);
      p.norm = std::sqrt(static_cast<double>(s));
      for (int c = 0; c < 3; ++c) p.unit[c] = p.hkl[c] / p.norm;
      for (int c = 0; c < 3; ++c) p.normal[c] = static_cast<double>(p.hkl[c]);
    }
    p.rhs = p.norm * p.w;
    p.is_copy = false;
  }
  double largest_w = 0.0;
  for (const Plane& p : ps) largest_w = std::fmax(largest_w, std::fabs(p.w));
  planes.scale = tol::length_scale(largest_w);
  planes.base = -1;
  for (size_t i = 0; i < ps.size(); ++i) {
    if (ps[i].type == 'B') {
      planes.base = static_cast<int>(i);
      break;
    }
  }
  for (size_t j = 1; j < ps.size(); ++j) {
    for (size_t i = 0; i < j; ++i) {
      if (ps[i].is_copy) continue;
      if (ps[i].type == ps[j].type && same_direction(ps[i].hkl, ps[j].hkl) && within_slack(ps[i], ps[j], planes.scale, planes.cartesian)) {
        ps[j].is_copy = true;
        break;
      }
    }
  }
}

}  // namespace tavex
