#include <algorithm>
#include <sstream>
#include <stdexcept>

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

Hkl transform(const IntMat3& m, const Hkl& v) {
  Hkl r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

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

std::vector<Hkl> orbit(const PointGroup& group, const Hkl& hkl) {
  std::vector<Hkl> out;
  out.reserve(group.miller.size());
  for (const IntMat3& m : group.miller) {
    // transform(m, hkl), written out: called for every image of every family of every construction
    const int x = m[0][0] * hkl[0] + m[0][1] * hkl[1] + m[0][2] * hkl[2];
    const int y = m[1][0] * hkl[0] + m[1][1] * hkl[1] + m[1][2] * hkl[2];
    const int z = m[2][0] * hkl[0] + m[2][1] * hkl[1] + m[2][2] * hkl[2];
    // element by element: a call of memcmp per comparison cost more than the whole orbit
    const auto same = [&](const Hkl& o) { return o[0] == x && o[1] == y && o[2] == z; };
    if (std::find_if(out.begin(), out.end(), same) == out.end()) out.push_back({x, y, z});
  }
  return out;
}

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
