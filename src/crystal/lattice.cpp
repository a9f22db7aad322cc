#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>
#include <string_view>
#include <vector>

#include "tavex/crystal.hpp"
#include "tavex/tolerances.hpp"
#include "crystal/group_table.hpp"

namespace tavex {

namespace {

// Exact values where the cell angles usually are, so right angles give exact zeros.
double cos_deg(double x) {
  if (x == 90.0) return 0.0;
  if (x == 60.0) return 0.5;
  if (x == 120.0) return -0.5;
  return std::cos(x * std::numbers::pi / 180.0);
}

double sin_deg(double x) {
  if (x == 90.0) return 1.0;
  if (x == 60.0 || x == 120.0) return std::sqrt(3.0) / 2.0;
  return std::sin(x * std::numbers::pi / 180.0);
}

std::string text(double x) {
  std::ostringstream s;
  s.precision(10);
  s << x;
  return s.str();
}

// The reciprocal rows of the direct rows d scaled by 1/s: b_i = (a_j x a_k) / V / s.
Mat3 reciprocal_rows(const Mat3& d, double s) {
  const Vec3 c23 = cross(d[1], d[2]), c31 = cross(d[2], d[0]), c12 = cross(d[0], d[1]);
  const double volume = dot(d[0], c23);
  Mat3 r{};
  for (int j = 0; j < 3; ++j) {
    r[0][j] = c23[j] / volume;
    r[1][j] = c31[j] / volume;
    r[2][j] = c12[j] / volume;
  }
  if (s != 1.0)
    for (Vec3& row : r)
      for (double& x : row) x = x / s;
  return r;
}

bool finite_rows(const Mat3& m) {
  for (const Vec3& row : m)
    for (double x : row)
      if (!std::isfinite(x)) return false;
  return true;
}

}  // namespace

CrystalLattice lattice_from_parameters(double a, double b, double c, double alpha, double beta, double gamma) {
  const char* names[] = {"a", "b", "c", "alpha", "beta", "gamma"};
  const double values[] = {a, b, c, alpha, beta, gamma};
  for (int i = 0; i < 6; ++i) {
    const double x = values[i];
    if (!std::isfinite(x)) throw CrystalError(std::string(names[i]) + " must be finite, found " + text(x));
    if (i < 3 && !(x > 0.0)) throw CrystalError("the length " + std::string(names[i]) + " must be positive, found " + text(x));
    if (i >= 3 && !(x > 0.0 && x < 180.0))
      throw CrystalError("the angle " + std::string(names[i]) + " must lie strictly between 0 and 180 degrees, found " +
                         text(x));
  }
  const double ca = cos_deg(alpha), cb = cos_deg(beta), cg = cos_deg(gamma);
  const double volume2 = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
  if (!(volume2 > tol::kCellVolume2))
    throw CrystalError("the angles alpha = " + text(alpha) + ", beta = " + text(beta) + ", gamma = " + text(gamma) +
                       " close no cell (the metric tensor is not positive definite)");

  CrystalLattice lat;
  lat.a = a, lat.b = b, lat.c = c, lat.alpha = alpha, lat.beta = beta, lat.gamma = gamma;
  const double sg = sin_deg(gamma);
  const double c1 = c * cb;
  const double c2 = c * (ca - cb * cg) / sg;
  lat.direct = {Vec3{a, 0.0, 0.0}, Vec3{b * cg, b * sg, 0.0}, Vec3{c1, c2, std::sqrt(c * c - c1 * c1 - c2 * c2)}};
  const double volume = dot(lat.direct[0], cross(lat.direct[1], lat.direct[2]));
  lat.reciprocal = reciprocal_rows(lat.direct, 1.0);
  if (!std::isfinite(volume) || !(std::fabs(volume) >= std::numeric_limits<double>::min())) {
    // The volume over- or underflowed: the same rows from the cell scaled to unit size (lengths beyond about
    // 1e102 or below 1e-102).
    const double s = std::fmax(a, std::fmax(b, c));
    Mat3 unit{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) unit[i][j] = lat.direct[i][j] / s;
    lat.reciprocal = reciprocal_rows(unit, s);
  }
  const Mat3& d = lat.direct;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) lat.metric[i][j] = dot(d[i], d[j]);
  // The normals are the reciprocal rows, and every inside decision is made on them: a cell whose rows or metric
  // are not finite numbers, or whose rows are no longer the exact inverse of the cell (a cell too close to flat),
  // would give a wrong solid.
  bool normal_metric = finite_rows(lat.metric);
  for (int i = 0; i < 3; ++i) normal_metric = normal_metric && lat.metric[i][i] >= std::numeric_limits<double>::min();
  if (!finite_rows(lat.reciprocal) || !normal_metric)
    throw CrystalError("the cell's lengths a = " + text(a) + ", b = " + text(b) + ", c = " + text(c) +
                       " are too large or too small: its metric (a_i . a_j) or its reciprocal vectors are not finite "
                       "numbers");
  double off = 0.0;  // a_i . b_j - delta_ij
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) off = std::fmax(off, std::fabs(dot(d[i], lat.reciprocal[j]) - (i == j ? 1.0 : 0.0)));
  if (!(off <= tol::kCellInverse))
    throw CrystalError("the cell (alpha = " + text(alpha) + ", beta = " + text(beta) + ", gamma = " + text(gamma) +
                       ") is too close to flat: its reciprocal vectors are not its exact inverse (a_i . b_j is off by " +
                       text(off) + ")");
  return lat;
}

}  // namespace tavex

namespace tavex {

namespace {

const char* const kForms =
    "expected a,b,c,alpha,beta,gamma or cubic:a, tetragonal:a,c, hexagonal:a,c, orthorhombic:a,b,c";

struct Shorthand {
  std::string_view name;
  int count;
  std::string_view values;
};

constexpr Shorthand kShorthands[] = {
    {"cubic", 1, "a"}, {"tetragonal", 2, "a,c"}, {"hexagonal", 2, "a,c"}, {"orthorhombic", 3, "a,b,c"}};

// The comma-separated numbers of `list`; the error names the first word that is not one.
std::vector<double> numbers(std::string_view list) {
  std::vector<double> out;
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    const std::string_view word = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
    double x = 0.0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), x);
    const bool whole = ec == std::errc() && end == word.data() + word.size();
    // from_chars reports out-of-range values as errors: show them as what they are.
    if (!whole && !(ec == std::errc::result_out_of_range && end == word.data() + word.size()))
      throw CrystalError("'" + std::string(word) + "' is not a number");
    if (!whole) x = HUGE_VAL;
    out.push_back(x);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace

CrystalLattice parse_lattice(const std::string& spec) {
  if (spec.empty()) return lattice_from_parameters(1.0, 1.0, 1.0, 90.0, 90.0, 90.0);
  try {
    const std::string_view s(spec);
    const size_t colon = s.find(':');
    if (colon == std::string_view::npos) {
      const std::vector<double> v = numbers(s);
      if (v.size() != 6) throw CrystalError(kForms);
      return lattice_from_parameters(v[0], v[1], v[2], v[3], v[4], v[5]);
    }
    const std::string_view name = s.substr(0, colon);
    for (const Shorthand& sh : kShorthands) {
      if (name != sh.name) continue;
      const std::vector<double> v = numbers(s.substr(colon + 1));
      if (static_cast<int>(v.size()) != sh.count)
        throw CrystalError(std::string(sh.name) + " takes " + std::to_string(sh.count) + " value" +
                           (sh.count > 1 ? "s" : "") + " (" + std::string(sh.values) + "), found " +
                           std::to_string(v.size()));
      switch (sh.count) {
        case 1:
          return lattice_from_parameters(v[0], v[0], v[0], 90.0, 90.0, 90.0);
        case 2:
          return lattice_from_parameters(v[0], v[0], v[1], 90.0, 90.0, name == "hexagonal" ? 120.0 : 90.0);
        default:
          return lattice_from_parameters(v[0], v[1], v[2], 90.0, 90.0, 90.0);
      }
    }
    throw CrystalError("unknown lattice '" + std::string(name) + "', " + kForms);
  } catch (const CrystalError& e) {
    throw CrystalError("--lattice '" + spec + "': " + std::string(e.what()));
  }
}

}  // namespace tavex

namespace tavex {

Vec3 reciprocal_vector(const CrystalLattice& lat, const Hkl& hkl) {
  Vec3 g{};
  for (int j = 0; j < 3; ++j) {
    double s = 0.0;
    for (int i = 0; i < 3; ++i) s += hkl[i] * lat.reciprocal[i][j];
    g[j] = s;
  }
  return g;
}

}  // namespace tavex

namespace tavex {

double reciprocal_norm(const CrystalLattice& lat, const Hkl& hkl) {
  if (hkl[0] == 0 && hkl[1] == 0 && hkl[2] == 0) throw CrystalError("the indices (0 0 0) name no plane");
  const Vec3 g = reciprocal_vector(lat, hkl);
  return std::sqrt(0.0 + g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
}

}  // namespace tavex

namespace tavex {

double d_spacing(const CrystalLattice& lat, const Hkl& hkl) { return 1.0 / reciprocal_norm(lat, hkl); }

}  // namespace tavex

namespace tavex {

Vec3 unit_normal(const CrystalLattice& lat, const Hkl& hkl) {
  const double n = reciprocal_norm(lat, hkl);
  const Vec3 g = reciprocal_vector(lat, hkl);
  return {g[0] / n, g[1] / n, g[2] / n};
}

}  // namespace tavex

namespace tavex {

bool keeps_metric(const IntMat3& R, const CrystalLattice& lat) {
  const Mat3& g = lat.metric;
  const double scale = std::fmax(g[0][0], std::fmax(g[1][1], g[2][2]));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;  // (R^T g R)_ij = sum_kl R_ki g_kl R_lj
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) s += R[k][i] * g[k][l] * R[l][j];
      if (std::fabs(s - g[i][j]) > tol::kMetric * scale) return false;
    }
  return true;
}

}  // namespace tavex

namespace tavex {

bool is_hexagonal(const CrystalLattice& lat) {
  // The 6-fold axis and the 2-fold along a1 generate the lattice's whole 6/mmm.
  return keeps_metric(group_table::k6z, lat) && keeps_metric(group_table::k2a1, lat);
}

}  // namespace tavex

namespace tavex {

bool is_cubic(const CrystalLattice& lat) {
  // The 3-fold along the body diagonal and the 4-fold along a3 generate the lattice's whole m-3m.
  return keeps_metric(group_table::k3xyz, lat) && keeps_metric(group_table::k4z, lat);
}

}  // namespace tavex

namespace tavex {

std::array<int, 4> four_index(const Hkl& hkl) { return {hkl[0], hkl[1], -(hkl[0] + hkl[1]), hkl[2]}; }

}  // namespace tavex

namespace tavex {

std::string miller_label(const CrystalLattice& lat, const Hkl& hkl) {
  std::string s = "(";
  auto put = [&s](int x) {
    if (s.size() > 1) s += ' ';
    s += std::to_string(x);
  };
  if (is_hexagonal(lat)) {
    for (int x : four_index(hkl)) put(x);
  } else {
    for (int x : hkl) put(x);
  }
  return s + ")";
}

}  // namespace tavex
