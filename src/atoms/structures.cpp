// The built-in crystal structures, the structure of a cell file and the filling lattice of a structure.
#include "tavex/structures.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "core/number_text.hpp"
#include "tavex/errors.hpp"

namespace tavex {

namespace {

struct Site {
  int species;
  Vec3 f;
};

// The face-centred sites of the cubic cell, in the legacy filling's order.
constexpr Vec3 kFcc[4] = {{0.0, 0.0, 0.0}, {0.5, 0.5, 0.0}, {0.0, 0.5, 0.5}, {0.5, 0.0, 0.5}};

// kFcc shifted by s, wrapped into [0, 1), of species k.
void add_fcc(std::vector<Site>& sites, int k, const Vec3& s) {
  for (const Vec3& f : kFcc) {
    Vec3 x;
    for (int c = 0; c < 3; ++c) x[c] = f[c] + s[c] >= 1.0 ? f[c] + s[c] - 1.0 : f[c] + s[c];
    sites.push_back({k, x});
  }
}

struct Builtin {
  const char* name;
  const char* system;
  std::vector<std::string> roles;
};

const std::vector<Builtin>& builtins() {
  static const std::vector<Builtin> table = {
      {"sc", "cubic", {"A"}},           {"bcc", "cubic", {"A"}},           {"fcc", "cubic", {"A"}},
      {"diamond", "cubic", {"A"}},      {"hcp", "hexagonal", {"A"}},       {"rocksalt", "cubic", {"A", "B"}},
      {"cscl", "cubic", {"A", "B"}},    {"zincblende", "cubic", {"A", "B"}}, {"fluorite", "cubic", {"A", "B"}},
      {"rutile", "tetragonal", {"A", "B"}}, {"perovskite", "cubic", {"A", "B", "X"}},
  };
  return table;
}

std::string known_names() {
  std::string s;
  for (const Builtin& b : builtins()) s += (s.empty() ? "" : ", ") + std::string(b.name);
  return s;
}

const Builtin& find_builtin(const std::string& name) {
  for (const Builtin& b : builtins())
    if (name == b.name) return b;
  throw UsageError("--structure: unknown structure '" + name + "' (known: " + known_names() + ")");
}

// "name" or "name:key=value,...": the name and rutile's u.
struct ParsedSpec {
  std::string name;
  double u = 0.3048;
};

ParsedSpec parse_spec(const std::string& spec) {
  ParsedSpec p;
  const size_t colon = spec.find(':');
  p.name = spec.substr(0, colon);
  const Builtin& b = find_builtin(p.name);
  if (colon == std::string::npos) return p;
  std::string_view rest = std::string_view(spec).substr(colon + 1);
  while (true) {
    const size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    const size_t eq = item.find('=');
    const std::string_view key = item.substr(0, eq);
    if (std::string_view(b.name) != "rutile" || key != "u" || eq == std::string_view::npos)
      throw UsageError("--structure " + spec + ": unknown parameter '" + std::string(item) + "'" +
                       (std::string_view(b.name) == "rutile" ? " (rutile takes u=VALUE)" : " (" + p.name +
                                                                                                 " takes none)"));
    const std::string_view value = item.substr(eq + 1);
    double u = 0.0;
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), u);
    if (value.empty() || ec != std::errc() || ptr != value.data() + value.size())
      throw UsageError("--structure " + spec + ": u needs a number, found '" + std::string(value) + "'");
    if (!(u > 0.0 && u < 0.5)) throw UsageError("--structure " + spec + ": u must lie between 0 and 0.5");
    p.u = u;
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  return p;
}

bool near(double x, double y) { return std::fabs(x - y) <= 1e-9 * std::max(std::fabs(x), std::fabs(y)); }

bool right_angles(const CrystalLattice& l) { return l.alpha == 90.0 && l.beta == 90.0 && l.gamma == 90.0; }

bool fits_system(const CrystalLattice& l, const std::string& system) {
  if (system == "cubic") return is_cubic(l);
  if (system == "hexagonal") return is_hexagonal(l);
  return near(l.a, l.b) && right_angles(l);  // tetragonal
}

std::vector<Site> builtin_sites(const ParsedSpec& p) {
  const std::string& n = p.name;
  std::vector<Site> s;
  const double h = 0.5, q = 0.25, t = 0.75;
  if (n == "sc") {
    s.push_back({0, {0.0, 0.0, 0.0}});
  } else if (n == "bcc") {
    s = {{0, {0.0, 0.0, 0.0}}, {0, {h, h, h}}};
  } else if (n == "fcc") {
    add_fcc(s, 0, {0.0, 0.0, 0.0});
  } else if (n == "diamond") {
    add_fcc(s, 0, {0.0, 0.0, 0.0});
    add_fcc(s, 0, {q, q, q});
  } else if (n == "hcp") {
    s = {{0, {0.0, 0.0, 0.0}}, {0, {1.0 / 3.0, 2.0 / 3.0, h}}};
  } else if (n == "rocksalt") {
    add_fcc(s, 0, {0.0, 0.0, 0.0});
    add_fcc(s, 1, {h, h, h});
  } else if (n == "cscl") {
    s = {{0, {0.0, 0.0, 0.0}}, {1, {h, h, h}}};
  } else if (n == "zincblende") {
    add_fcc(s, 0, {0.0, 0.0, 0.0});
    add_fcc(s, 1, {q, q, q});
  } else if (n == "fluorite") {
    add_fcc(s, 0, {0.0, 0.0, 0.0});
    add_fcc(s, 1, {q, q, q});
    add_fcc(s, 1, {t, t, t});
  } else if (n == "rutile") {
    const double u = p.u;
    s = {{0, {0.0, 0.0, 0.0}}, {0, {h, h, h}},         {1, {u, u, 0.0}},
         {1, {1.0 - u, 1.0 - u, 0.0}}, {1, {h + u, h - u, h}}, {1, {h - u, h + u, h}}};
  } else {  // perovskite
    s = {{0, {0.0, 0.0, 0.0}}, {1, {h, h, h}}, {2, {h, h, 0.0}}, {2, {h, 0.0, h}}, {2, {0.0, h, h}}};
  }
  return s;
}

}  // namespace

std::vector<std::string> structure_names() {
  std::vector<std::string> names;
  for (const Builtin& b : builtins()) names.emplace_back(b.name);
  return names;
}

std::string structure_system(const std::string& name) { return find_builtin(parse_spec(name).name).system; }

Structure builtin_structure(const std::string& spec, const CrystalLattice& lattice) {
  const ParsedSpec p = parse_spec(spec);
  const Builtin& b = find_builtin(p.name);
  if (!fits_system(lattice, b.system))
    throw UsageError("--structure " + spec + " needs a " + b.system + " cell; the lattice is a = " +
                     number_text(lattice.a, 10) + ", b = " + number_text(lattice.b, 10) + ", c = " +
                     number_text(lattice.c, 10) + ", alpha = " + number_text(lattice.alpha, 10) + ", beta = " +
                     number_text(lattice.beta, 10) + ", gamma = " + number_text(lattice.gamma, 10));
  Structure s;
  s.name = p.name;
  s.lattice = lattice;
  s.roles = b.roles;
  s.species_count = static_cast<int>(b.roles.size());
  for (const Site& site : builtin_sites(p)) {
    s.fractional.push_back(site.f);
    s.species.push_back(site.species);
  }
  return s;
}

CrystalLattice default_structure_lattice(const std::string& spec, double a) {
  const std::string system = structure_system(spec);
  if (system == "tetragonal")
    throw UsageError("--structure " + spec + " needs its cell's c: give --lattice tetragonal:a,c");
  if (system == "hexagonal") return lattice_from_parameters(a, a, std::sqrt(8.0 / 3.0) * a, 90.0, 90.0, 120.0);
  return lattice_from_parameters(a, a, a, 90.0, 90.0, 90.0);
}

FillingLattice structure_filling(const Structure& s) {
  // The cubic one-atom structures are the legacy kinds, the same lattice in every respect.
  const char* kinds[] = {"sc", "bcc", "fcc", "diamond"};
  for (int k = 0; k < 4; ++k)
    if (s.name == kinds[k]) {
      FillingLattice lat = filling_lattice(k + 1, s.lattice.a);
      lat.symbols = s.symbols;
      return lat;
    }
  FillingLattice lat;
  lat.kind = 0;
  lat.a = s.lattice.a;
  lat.c = s.lattice.c;
  lat.vectors = s.lattice.direct;
  for (const Vec3& f : s.fractional) {
    Vec3 x{};
    for (int c = 0; c < 3; ++c) {
      double v = 0.0;
      for (int i = 0; i < 3; ++i) v += f[i] * s.lattice.direct[i][c];
      x[c] = v;
    }
    lat.basis.push_back(x);
  }
  lat.structure = s.name;
  lat.species = s.species;
  lat.symbols = s.symbols;
  return lat;
}

}  // namespace tavex

namespace tavex {

namespace {

// An angle from its cosine, in degrees, with the cell angles that are usually exact kept exact.
double angle_deg(double cosine) {
  if (std::fabs(cosine) <= 1e-12) return 90.0;
  if (std::fabs(cosine - 0.5) <= 1e-12) return 60.0;
  if (std::fabs(cosine + 0.5) <= 1e-12) return 120.0;
  return std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

InputError cell_error(const std::string& source, const std::string& what) {
  return InputError(source + ": " + what, InputError::Reason::other, source);
}

}  // namespace

Structure structure_from_cell(const UnitCell& cell, const std::string& source, const std::vector<std::string>& symbols) {
  const size_t n = cell.fractional.size();
  if (n == 0) throw cell_error(source, "the cell holds no atom");
  if (n > kMaxBasisAtoms)
    throw cell_error(source, "the cell holds " + std::to_string(n) + " atoms, more than the " +
                                 std::to_string(kMaxBasisAtoms) + " a filling takes");
  const Mat3& v = cell.vectors;
  double len[3];
  for (int i = 0; i < 3; ++i) len[i] = norm(v[i]);
  // Lengths the file gives as equal but whose rows round differently (the rows of a hexagonal cell) are equal.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < i; ++j)
      if (std::fabs(len[i] - len[j]) <= 1e-12 * std::max(len[i], len[j])) len[i] = len[j];
  const auto cosine = [&](int i, int j) { return dot(v[i], v[j]) / (len[i] * len[j]); };
  Structure s;
  s.name = "cell";
  s.lattice = lattice_from_parameters(len[0], len[1], len[2], angle_deg(cosine(1, 2)), angle_deg(cosine(0, 2)),
                                      angle_deg(cosine(0, 1)));
  for (const Vec3& f : cell.fractional) {
    Vec3 w{};
    for (int c = 0; c < 3; ++c) {
      if (!std::isfinite(f[c])) throw cell_error(source, "an atom's position is not finite");
      w[c] = f[c] - std::floor(f[c]);
      if (w[c] >= 1.0) w[c] = 0.0;  // -1e-17 wraps to 1 - 1e-17 and rounds to 1
    }
    s.fractional.push_back(w);
  }
  // Two atoms at one place (also across the cell's faces) would put two atoms on every such site.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < i; ++j) {
      Vec3 d{};
      for (int c = 0; c < 3; ++c) {
        d[c] = s.fractional[i][c] - s.fractional[j][c];
        d[c] -= std::round(d[c]);
      }
      Vec3 x{};
      for (int c = 0; c < 3; ++c) x[c] = d[0] * s.lattice.direct[0][c] + d[1] * s.lattice.direct[1][c] + d[2] * s.lattice.direct[2][c];
      if (norm(x) <= 1e-6 * std::max(len[0], std::max(len[1], len[2])))
        throw cell_error(source, "atoms " + std::to_string(j + 1) + " and " + std::to_string(i + 1) +
                                     " are at the same place");
    }
  std::vector<std::string> names;
  for (size_t i = 0; i < n; ++i) {
    const std::string& sym = i < cell.symbols.size() ? cell.symbols[i] : std::string();
    const auto at = std::find(names.begin(), names.end(), sym);
    s.species.push_back(static_cast<int>(at - names.begin()));
    if (at == names.end()) names.push_back(sym);
  }
  s.species_count = static_cast<int>(names.size());
  if (!symbols.empty()) {
    if (symbols.size() != names.size())
      throw UsageError("--element names " + std::to_string(symbols.size()) + " species; " + source + " holds " +
                       std::to_string(names.size()));
    names = symbols;
  }
  for (const std::string& name : names)
    if (name.empty() || name[0] == '?') throw cell_error(source, "the file names no species: give them with --element");
  s.symbols = names;
  return s;
}

}  // namespace tavex
