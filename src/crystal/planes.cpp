// Plane preparation: norms, Cartesian normals, tolerances, the base plane and the copies.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <numeric>
#include <optional>
#include <algorithm>
#include <limits>
#include <vector>

#include "tavex/crystal.hpp"
#include "tavex/errors.hpp"
#include "tavex/planes.hpp"

namespace tavex {

namespace {

// The class of planes of one type whose indices have one direction (a lattice's normal is linear in them):
// the indices divided by the greatest common divisor of their magnitudes, which keeps their signs.
struct DirectionClass {
  char type;
  std::array<int64_t, 3> unit;
  bool operator==(const DirectionClass&) const = default;
};


std::optional<DirectionClass> direction_class(const Plane& p) {
  int64_t g = 0;
  for (int c = 0; c < 3; ++c) g = std::gcd(g, static_cast<int64_t>(p.hkl[c]));
  if (g == 0) return std::nullopt;
  if (g == 1) return DirectionClass{p.type, {p.hkl[0], p.hkl[1], p.hkl[2]}};  // most indices: no division
  return DirectionClass{p.type, {p.hkl[0] / g, p.hkl[1] / g, p.hkl[2] / g}};
}

// Two parallel planes of one letter are one when each one's inside test passes the other's point: the vertex
// search, which decides with exactly these tests, cannot tell their corners apart.
bool same_plane(const Plane& a, const Plane& b, const Planes& planes) {
  if (a.w == b.w) return true;
  const HalfSpace ta = half_space(a, planes.cartesian, planes.tol.axis_slack);
  const HalfSpace tb = half_space(b, planes.cartesian, planes.tol.axis_slack);
  const Vec3 pa = ta.point_on_plane(), pb = tb.point_on_plane();
  return !ta.rejects(pb.data()) && !tb.rejects(pa.data());
}

// With a cell two planes of different indices can have one normal to the last digit (a cell far from cubic: the
// normals of (1 1 1) and (1 -1 1) of a cell with b = 1e150 a): the direction is the unit normal's, and planes whose
// unit normals differ by less than the inside slack (relative) are parallel.
void mark_cartesian_copies(Planes& planes) {
  std::vector<Plane>& ps = planes.planes;
  std::vector<size_t> kept;  // the planes that are no copy, in index order
  for (size_t j = 0; j < ps.size(); ++j) {
    for (size_t i : kept) {
      if (ps[i].type != ps[j].type || !(distance(ps[i].unit, ps[j].unit) <= tol::kAxisSlack)) continue;
      if (same_plane(ps[i], ps[j], planes)) {
        ps[j].is_copy = true;
        break;
      }
    }
    if (!ps[j].is_copy) kept.push_back(j);
  }
}

// The tolerances (by the largest |w|), the base plane and the copies of a set whose normals are prepared.
void settle_plane_set(Planes& planes) {
  std::vector<Plane>& ps = planes.planes;
  double largest_w = 0.0;
  for (const Plane& p : ps) largest_w = std::fmax(largest_w, std::fabs(p.w));
  planes.tol = Tolerances::for_largest_w(largest_w);
  planes.base = -1;
  for (size_t i = 0; i < ps.size(); ++i) {
    if (ps[i].type == 'B') {
      planes.base = static_cast<int>(i);
      break;
    }
  }
  // Same type and same direction is an equivalence: each plane is compared, in index order, with the earlier
  // planes of its class only (the first that is not a copy and is the same plane makes it a copy).
  if (planes.cartesian) {
    mark_cartesian_copies(planes);
    return;
  }
  // The planes of each class in index order: sorted by class, ties by index.
  std::vector<std::pair<DirectionClass, size_t>> by_class;
  by_class.reserve(ps.size());
  for (size_t j = 0; j < ps.size(); ++j)
    if (const std::optional<DirectionClass> key = direction_class(ps[j])) by_class.push_back({*key, j});  // a zero
                                                                                                       // normal: no copy
  std::sort(by_class.begin(), by_class.end(), [](const auto& x, const auto& y) {
    // (type, unit, index) in order, compared member by member (the tuple's three-way comparisons cost more)
    const DirectionClass &a = x.first, &b = y.first;
    if (a.type != b.type) return a.type < b.type;
    for (int c = 0; c < 3; ++c)
      if (a.unit[c] != b.unit[c]) return a.unit[c] < b.unit[c];
    return x.second < y.second;
  });
  for (size_t g = 0; g < by_class.size();) {
    size_t e = g + 1;
    while (e < by_class.size() && by_class[e].first == by_class[g].first) ++e;
    for (size_t b = g + 1; b < e; ++b) {
      Plane& pj = ps[by_class[b].second];
      for (size_t a = g; a < b; ++a) {
        const Plane& pi = ps[by_class[a].second];
        if (pi.is_copy) continue;
        if (same_plane(pi, pj, planes)) {
          pj.is_copy = true;
          break;
        }
      }
    }
    g = e;
  }
}

}  // namespace

void prepare_planes(Planes& planes, const CrystalLattice* lattice) {
  std::vector<Plane>& ps = planes.planes;
  // An exactly cubic cell's normals are the indices' directions: the integer normals give them bit for bit (and
  // the faster search).
  if (lattice && is_exactly_cubic(*lattice)) lattice = nullptr;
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
      p.normal = to_vec3(p.hkl);
    }
    p.rhs = p.norm * p.w;
    p.is_copy = false;
  }
  settle_plane_set(planes);
}

void prepare_cartesian_planes(Planes& planes) {
  planes.cartesian = true;
  for (Plane& p : planes.planes) {
    const double length = norm(p.unit);
    if (!(length > 0.0) || !std::isfinite(length) || !std::isfinite(p.w))
      throw InputError("a plane's normal is zero or not finite, or its w is not finite");
    p.unit = scale(p.unit, 1.0 / length);
    p.normal = p.unit;
    p.norm = 1.0;
    p.rhs = p.w;
    p.is_copy = false;
  }
  settle_plane_set(planes);
}

void check_resolvable(const Planes& planes) {
  const std::vector<Plane>& ps = planes.planes;
  const double least = tol::kThinnest * planes.tol.scale;
  // No two w add up to less than `least` (w_i + w_j rounds to at least 2 min w): no slab to look for.
  double lowest = std::numeric_limits<double>::infinity();
  for (const Plane& p : ps)
    if (p.type == 'S' && !p.is_copy && p.w < lowest) lowest = p.w;
  if (2.0 * lowest >= least) return;
  // Opposite ordinary planes by their unit normals: sorted by the normal, each one's opposite found by search.
  std::vector<std::pair<Vec3, size_t>> by_normal;
  for (size_t i = 0; i < ps.size(); ++i)
    if (ps[i].type == 'S' && !ps[i].is_copy) by_normal.push_back({ps[i].unit, i});
  // (u, i) in the order of std::pair, compared member by member (its three-way comparisons cost more)
  const auto less = [](const std::pair<Vec3, size_t>& a, const std::pair<Vec3, size_t>& b) {
    for (int c = 0; c < 3; ++c)
      if (a.first[c] != b.first[c]) return a.first[c] < b.first[c];
    return a.second < b.second;
  };
  std::sort(by_normal.begin(), by_normal.end(), less);
  for (const auto& [u, i] : by_normal) {
    const Vec3 opposite = scale(u, -1.0);
    const Vec3 lo = sub(opposite, Vec3{tol::kAxisSlack, tol::kAxisSlack, tol::kAxisSlack});
    // Within one x the normals run by y: those more than twice the slack away in y are passed by search.
    const double y_lo = opposite[1] - 2.0 * tol::kAxisSlack, y_hi = opposite[1] + 2.0 * tol::kAxisSlack;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (auto it = std::lower_bound(by_normal.begin(), by_normal.end(), std::pair<Vec3, size_t>{lo, 0}, less);
         it != by_normal.end() && it->first[0] <= opposite[0] + tol::kAxisSlack; ++it) {
      if (it->first[1] < y_lo || it->first[1] > y_hi) {
        const Vec3 to = it->first[1] < y_lo ? Vec3{it->first[0], y_lo, -kInf} : Vec3{it->first[0], kInf, kInf};
        it = std::lower_bound(it, by_normal.end(), std::pair<Vec3, size_t>{to, 0}, less);
        if (it == by_normal.end()) break;
        --it;  // the loop steps to it
        continue;
      }
      if (!(distance(it->first, opposite) <= tol::kAxisSlack)) continue;
      const double thickness = ps[i].w + ps[it->second].w;
      if (thickness > 0.0 && thickness < least) {
        char b[256];
        std::snprintf(b, sizeof b, "planes %zu and %zu enclose a slab %.6g thick, thinner than %.6g (1e-5 of the "
                      "decade of the largest w, %.6g): the construction cannot resolve it",
                      std::min(i, it->second) + 1, std::max(i, it->second) + 1, thickness, least, planes.tol.scale);
        throw InputError(b);
      }
    }
  }
}

}  // namespace tavex
