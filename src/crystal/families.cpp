// Facet families: their checks, their classification by multiplicity code, and their expansion into planes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "crystal/recent_orbit.hpp"
#include "tavex/crystal.hpp"
#include "tavex/inputs.hpp"
#include "tavex/planes.hpp"
#include "tavex/tolerances.hpp"

namespace tavex {

namespace {

// "FILE, line L: family K", or "family K" for families given without a file.
std::string where(const Control& control, int number, int line) {
  std::string s;
  if (!control.facet_file.empty()) {
    s = control.facet_file;
    if (line > 0) s += ", line " + std::to_string(line);
    s += ": ";
  }
  return s + "family " + std::to_string(number);
}

std::string real_text(double x) {
  char b[32];
  std::snprintf(b, sizeof b, "%.17g", x);
  return b;
}

std::string hkl_text(const Hkl& n) {
  return "(" + std::to_string(n[0]) + " " + std::to_string(n[1]) + " " + std::to_string(n[2]) + ")";
}

enum class Pattern { zero_zero_l, n_n_l, zero_k_l, h_zero_l, h_k_l };

Pattern pattern_of(int h, int k) {
  if (h == 0 && k == 0) return Pattern::zero_zero_l;
  if (h == k) return Pattern::n_n_l;
  if (h == 0) return Pattern::zero_k_l;
  if (k == 0) return Pattern::h_zero_l;
  return Pattern::h_k_l;
}

struct Rule {
  int planes;
  int code;
};

// Code 0: the images under 4mm, duplicates of the special patterns left out.
Rule rule_code0(Pattern p) {
  switch (p) {
    case Pattern::zero_zero_l:
      return {1, 1};
    case Pattern::n_n_l:
      return {4, 4};
    case Pattern::zero_k_l:
      return {4, 93};
    case Pattern::h_zero_l:
      return {4, 94};
    case Pattern::h_k_l:
      return {8, 95};
  }
  return {0, 0};
}

// The normals of a rule, the first being the family's normal as read, in their order of generation.
int rule_normals(int rule, int h, int k, int l, Hkl out[16]) {
  int n = 0;
  auto add = [&](int a, int b, int c) { out[n++] = {a, b, c}; };
  auto four_mm = [&](int lz) {  // the eight of rule 95 with l replaced by lz
    add(h, k, lz), add(h, -k, lz), add(-h, k, lz), add(-h, -k, lz);
    add(k, h, lz), add(k, -h, lz), add(-k, h, lz), add(-k, -h, lz);
  };
  switch (rule) {
    case 1:
      add(h, k, l);
      break;
    case 2:
      add(h, k, l), add(-h, -k, l);
      break;
    case 4:
      add(h, k, l), add(-h, -k, l), add(h, -k, l), add(-h, k, l);
      break;
    case 93:
      add(0, k, l), add(0, -k, l), add(k, 0, l), add(-k, 0, l);
      break;
    case 94:
      add(h, 0, l), add(-h, 0, l), add(0, h, l), add(0, -h, l);
      break;
    case 95:
      four_mm(l);
      break;
    case 11:
      add(0, 0, l), add(0, 0, -l);
      break;
    case 14:
      add(h, k, l), add(-h, -k, l), add(h, -k, l), add(-h, k, l);
      add(h, k, -l), add(-h, -k, -l), add(h, -k, -l), add(-h, k, -l);
      break;
    case 103:
      add(0, k, l), add(0, -k, l), add(k, 0, l), add(-k, 0, l);
      add(0, k, -l), add(0, -k, -l), add(k, 0, -l), add(-k, 0, -l);
      break;
    case 104:
      add(h, 0, l), add(-h, 0, l), add(0, h, l), add(0, -h, l);
      add(h, 0, -l), add(-h, 0, -l), add(0, h, -l), add(0, -h, -l);
      break;
    case 105:
      four_mm(l);
      four_mm(-l);
      break;
    default:
      break;
  }
  return n;
}

}  // namespace

std::string index_too_large(long long index, int family) {
  return "the index " + std::to_string(index) + " of family " + std::to_string(family) + " is too large (at most " +
         std::to_string(kLargestIndex) + " in magnitude)";
}

Family settle_family(const FamilyInput& f, const Control& control, const Crystal& crystal, int number, int line) {
  using R = InputError::Reason;
  const std::string at = where(control, number, line);
  const std::string& file = control.facet_file;
  Family fam;
  fam.type = f.type;
  fam.hkl = f.hkl;
  fam.code = f.code;
  double value = f.value;
  if (value < 0.0)
    throw InputError(at + ": the value " + real_text(value) + " is negative (w and b are distances, 0 or more)",
                     R::negative_value, file, line, real_text(value));
  if (f.type != 'B' && f.type != 'S')
    throw InputError(at + ": the type '" + std::string(1, f.type) + "' is neither S (a facet) nor B (a base)",
                     R::type_letter, file, line, std::string(1, f.type));
  for (int c = 0; c < 3; ++c)
    if (std::abs(static_cast<long long>(f.hkl[c])) > kLargestIndex)
      throw InputError(at + ": the index " + std::to_string(f.hkl[c]) + " is too large (at most " +
                           std::to_string(kLargestIndex) + " in magnitude)",
                       R::index_too_large, file, line, std::to_string(f.hkl[c]));
  const double h = f.hkl[0], k = f.hkl[1], l = f.hkl[2];
  const double norm = std::sqrt(h * h + k * k + l * l);
  if (norm < tol::kZeroIndices)
    throw InputError(at + ": the indices (0 0 0) name no plane", R::zero_indices, file, line, hkl_text(f.hkl));
  const CrystalLattice* lat = crystal.lattice ? &*crystal.lattice : nullptr;
  if (control.modulus_mode == 1)
    value = lat ? control.modulus_factor * d_spacing(*lat, fam.hkl) : control.modulus_factor / norm;
  char marker = f.marker;
  if (marker == 'b') {
    // b is the distance of the plane's trace in the xy plane from the z axis: w = b |n_xy| / |n|. With a1 and a2
    // in the xy plane, a lattice's normal has no xy part exactly when h = k = 0, as here.
    const double norma12 = std::sqrt(h * h + k * k);
    if (norma12 < tol::kZeroInPlane)
      throw InputError(at + ": the b marker needs a plane with a trace in the xy plane; " + hkl_text(f.hkl) +
                           " has none (give w instead)",
                       R::b_without_trace, file, line, hkl_text(f.hkl));
    if (lat) {
      const Vec3 u = unit_normal(*lat, fam.hkl);
      value = std::sqrt(u[0] * u[0] + u[1] * u[1]) * value;
    } else {
      value = norma12 * value / norm;
    }
    marker = 'w';
  }
  if (marker != 'w')
    throw InputError(at + ": the marker '" + std::string(1, marker) + "' is neither w nor b", R::marker, file, line,
                     std::string(1, marker));
  // A cell far from the unit size, or a factor near the largest double, can carry mode 1's w or b's w beyond the
  // doubles: such a family is refused before anything is written with it.
  if (!std::isfinite(value))
    throw InputError(at + ": its w (" + real_text(value) + ", from the value " + real_text(f.value) +
                         ") is not a finite number",
                     R::other, file, line, real_text(value));
  fam.w = value;
  return fam;
}

void classify_family(Family& f, const Crystal& crystal, int number, int line, const std::string& file) {
  // A base is one substrate plane: the group expands only the facets (the images of a base would face it).
  if (crystal.group && f.type == 'S') {
    f.rule = 0;
    f.plane_count = static_cast<int>(recent_orbit(*crystal.group, f.hkl).size());
    return;
  }
  const int c = f.code;
  const Pattern p = pattern_of(f.hkl[0], f.hkl[1]);
  Rule rule{0, 0};
  switch (c) {
    case 1:
    case 2:
    case 4:
      rule = {c, c};
      break;
    case 0:
      rule = rule_code0(p);
      break;
    case -1:
      rule = rule_code0(p);
      if (f.hkl[2] != 0) rule = {2 * rule.planes, rule.code + 10};  // with the mirror image in l
      break;
    default: {
      std::string at = file.empty() ? std::string("facet family") : file;
      if (line > 0) at += ", line " + std::to_string(line);
      throw InputError(at + ": family " + std::to_string(number) + ": the multiplicity code " + std::to_string(c) +
                           " is not one of 1, 2, 4, 0, -1",
                       InputError::Reason::multiplicity_code, file, line, std::to_string(c));
    }
  }
  f.plane_count = rule.planes;
  f.rule = rule.code;
}

bool is_nnl_family(const Family& f) {
  return (f.code == 0 || f.code == -1) && pattern_of(f.hkl[0], f.hkl[1]) == Pattern::n_n_l;
}

void check_families_finite(const Inputs& inputs) {
  // A family's planes share |hkl| and w (signs and order of the indices change). A meeting point is A^-1 b with
  // |det A| >= 1 (integer normals) and adjugate entries at most 2 m^2, so each coordinate is at most 6 m^2 max|b|;
  // the inside test adds products of m with such coordinates. 16 m^3 max|b| finite keeps every right-hand side,
  // vertex and inside-test value finite.
  double m = 1.0, b = 0.0;
  size_t worst = 0;
  for (size_t f = 0; f < inputs.families.size(); ++f) {
    const Family& fam = inputs.families[f];
    double s = 0.0;
    for (int c = 0; c < 3; ++c) {
      const double h = fam.hkl[c];
      m = std::fmax(m, std::fabs(h));
      s = s + h * h;
    }
    const double rhs = std::fabs(std::sqrt(s) * fam.w);
    if (!(rhs <= b)) {
      b = rhs;
      worst = f;
    }
  }
  if (inputs.families.empty() || std::isfinite(16.0 * m * m * m * b)) return;
  const std::string w = real_text(inputs.families[worst].w);
  const int line = inputs.control.facet_file.empty() ? 0 : static_cast<int>(worst) + 2;
  const std::string at = where(inputs.control, static_cast<int>(worst) + 1, line) + ": the value " + w;
  throw InputError(at +
                       " is too large: its planes' right-hand sides (w |n|) or the points where they meet would not "
                       "be finite numbers",
                   InputError::Reason::other, inputs.control.facet_file, line, w);
}

std::string family_name(const Inputs& inputs, int family) {
  const Family& f = inputs.families[static_cast<size_t>(family)];
  std::string name = std::string(1, f.type) + " " + std::to_string(f.hkl[0]) + " " + std::to_string(f.hkl[1]) +
                     " " + std::to_string(f.hkl[2]);
  for (int k = 0; k < family; ++k) {
    const Family& e = inputs.families[static_cast<size_t>(k)];
    if (e.type == f.type && e.hkl == f.hkl) return name + " #" + std::to_string(family + 1);
  }
  return name;
}

Planes expand_families(const Inputs& inputs) {
  Planes planes;
  size_t count = 0;
  for (const Family& f : inputs.families) count += static_cast<size_t>(std::max(0, f.plane_count));
  planes.planes.reserve(count);
  Hkl normals[16];
  for (size_t i = 0; i < inputs.families.size(); ++i) {
    const Family& f = inputs.families[i];
    auto add = [&](const Hkl& hkl) {
      Plane p;
      p.hkl = hkl;
      p.w = f.w;
      p.type = f.type;
      p.family = static_cast<int>(i);
      planes.planes.push_back(p);
    };
    if (inputs.crystal.group && f.type == 'S') {
      // The orbit starts with the family's own indices, as every rule does.
      for (const Hkl& hkl : recent_orbit(*inputs.crystal.group, f.hkl)) add(hkl);
      continue;
    }
    const int n = rule_normals(f.rule, f.hkl[0], f.hkl[1], f.hkl[2], normals);
    for (int g = 0; g < n; ++g) add(normals[g]);
  }
  return planes;
}

}  // namespace tavex
