#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "crystal/recent_orbit.hpp"
#include "tavex/crystal.hpp"
#include "crystal/group_table.hpp"

namespace tavex {

IntMat3 compose(const IntMat3& x, const IntMat3& y) {
  IntMat3 p{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) p[i][j] += x[i][k] * y[k][j];
  return p;
}

}  // namespace tavex

namespace tavex {

namespace {

// transform's body, for the orbit's loop to inline.
inline Hkl image_of(const IntMat3& m, const Hkl& v) {
  Hkl r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

}  // namespace

Hkl transform(const IntMat3& m, const Hkl& v) { return image_of(m, v); }

}  // namespace tavex

namespace tavex {

IntMat3 miller_action(const IntMat3& R) {
  // The cofactor matrix C has C^T = adj R = det R * R^-1, so (R^-1)^T = C / det R.
  IntMat3 cof{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      cof[i][j] = R[i1][j1] * R[i2][j2] - R[i1][j2] * R[i2][j1];
    }
  const int det = R[0][0] * cof[0][0] + R[0][1] * cof[0][1] + R[0][2] * cof[0][2];
  if (det != 1 && det != -1) throw std::logic_error("miller_action: det R must be +-1");
  for (auto& row : cof)
    for (int& x : row) x *= det;
  return cof;
}

}  // namespace tavex

namespace tavex {

std::vector<IntMat3> close_group(const std::vector<IntMat3>& generators) {
  std::vector<IntMat3> group{IntMat3{Hkl{1, 0, 0}, Hkl{0, 1, 0}, Hkl{0, 0, 1}}};
  for (size_t e = 0; e < group.size(); ++e) {
    for (const IntMat3& gen : generators) {
      const IntMat3 p = compose(group[e], gen);
      if (std::find(group.begin(), group.end(), p) != group.end()) continue;
      if (group.size() == 48) throw std::logic_error("close_group: more than 48 elements");
      group.push_back(p);
    }
  }
  return group;
}

}  // namespace tavex

namespace tavex {

std::vector<std::string> point_group_symbols() {
  std::vector<std::string> out;
  for (const auto& e : group_table::kGroups) out.emplace_back(e.symbol);
  return out;
}

}  // namespace tavex

namespace tavex {

namespace {

// Every group of the table, closed once: a construction asks for its group each time, and closing it costs more
// than the rest of a small construction's crystal part. Built on first use (thread-safe), never changed.
const std::vector<PointGroup>& closed_groups() {
  static const std::vector<PointGroup> groups = [] {
    std::vector<PointGroup> out;
    for (const auto& e : group_table::kGroups) {
      PointGroup g;
      g.symbol = std::string(e.symbol);
      g.needs = group_table::needs_text(e.needs);
      g.direct = close_group(std::vector<IntMat3>(e.generators));
      for (const IntMat3& r : g.direct) g.miller.push_back(miller_action(r));
      out.push_back(std::move(g));
    }
    return out;
  }();
  return groups;
}

}  // namespace

PointGroup point_group(const std::string& symbol) {
  for (const PointGroup& g : closed_groups())
    if (g.symbol == symbol) return g;
  std::string known;
  for (const std::string& s : point_group_symbols()) known += (known.empty() ? "" : " ") + s;
  throw CrystalError("--point-group '" + symbol + "': unknown symbol; known: " + known);
}

}  // namespace tavex

namespace tavex {

void check_group_fits(const PointGroup& group, const CrystalLattice& lat) {
  for (const IntMat3& r : group.direct) {
    if (keeps_metric(r, lat)) continue;
    std::ostringstream s;
    s.precision(10);
    s << "--point-group " << group.symbol << " needs " << group.needs << "; the lattice is a = " << lat.a
      << ", b = " << lat.b << ", c = " << lat.c << ", alpha = " << lat.alpha << ", beta = " << lat.beta
      << ", gamma = " << lat.gamma;
    throw CrystalError(s.str());
  }
}

}  // namespace tavex

namespace tavex {

namespace {

std::vector<Hkl> orbit_of(const PointGroup& group, const Hkl& hkl);

// The last orbits found on this thread, by the group's operations and the indices: the same few families come
// again and again (each construction expands its families twice, a batch or a pool of particles repeats them).
struct RecentOrbit {
  std::vector<IntMat3> miller;
  Hkl hkl{};
  std::vector<Hkl> images;
};

}  // namespace

const std::vector<Hkl>& recent_orbit(const PointGroup& group, const Hkl& hkl) {
  constexpr size_t kRecent = 8;
  thread_local std::array<RecentOrbit, kRecent> recent;
  thread_local size_t next = 0;
  // The operations as one block of bytes (plain ints, no padding): one comparison instead of one per row.
  const auto same_operations = [&](const std::vector<IntMat3>& m) {
    return m.size() == group.miller.size() && (m.empty() ||
           std::memcmp(m.data(), group.miller.data(), m.size() * sizeof(IntMat3)) == 0);
  };
  for (const RecentOrbit& r : recent)
    if (r.hkl[0] == hkl[0] && r.hkl[1] == hkl[1] && r.hkl[2] == hkl[2] && !r.images.empty() &&
        same_operations(r.miller))
      return r.images;
  RecentOrbit& r = recent[next];
  next = (next + 1) % kRecent;
  r.images = orbit_of(group, hkl);
  r.miller = group.miller;
  r.hkl = hkl;
  return r.images;
}

std::vector<Hkl> orbit(const PointGroup& group, const Hkl& hkl) { return recent_orbit(group, hkl); }

namespace {

std::vector<Hkl> orbit_of(const PointGroup& group, const Hkl& hkl) {
  std::vector<Hkl> out;
  out.reserve(group.miller.size());
  // Each image as one number, its indices' 21-bit fields side by side (every index of a family fits): an image is
  // new when no earlier one has its number, found without a branch per earlier image. Wider indices are compared
  // as they are.
  constexpr int kField = 1 << 20;
  const auto fits = [](int v) { return v > -kField && v < kField; };
  const bool packed = fits(3 * hkl[0]) && fits(3 * hkl[1]) && fits(3 * hkl[2]) && group.miller.size() <= 48;
  uint64_t seen[48];
  size_t n = 0;
  for (const IntMat3& m : group.miller) {
    const Hkl img = image_of(m, hkl);
    bool found = false;
    if (packed) {
      const uint64_t key = (uint64_t(img[0] + kField) << 42) | (uint64_t(img[1] + kField) << 21) |
                           uint64_t(img[2] + kField);
      for (size_t i = 0; i < n; ++i) found |= seen[i] == key;
      if (!found) seen[n++] = key;
    } else {
      found = std::find(out.begin(), out.end(), img) != out.end();
    }
    if (!found) out.push_back(img);
  }
  return out;
}

}  // namespace

}  // namespace tavex

namespace tavex {

std::string holohedry(const CrystalLattice& lat) {
  for (const char* symbol : {"m-3m", "6/mmm", "4/mmm", "mmm", "2/m"}) {
    const PointGroup g = point_group(symbol);
    bool fits = true;
    for (const IntMat3& r : g.direct) fits = fits && keeps_metric(r, lat);
    if (fits) return symbol;
  }
  return "-1";
}

}  // namespace tavex
