#include "brute_solid.hpp"

#include <algorithm>
#include <cmath>

#include "tavex/measures.hpp"
#include "tavex/polyhedron.hpp"

namespace tavex::test {

namespace {

constexpr double kEps = 1e-9;

std::vector<std::array<int, 3>> images(const FamilySpec& f) {
  const int h = f.hkl[0], k = f.hkl[1], l = f.hkl[2];
  std::vector<std::array<int, 3>> all;
  switch (f.code) {
    case 1:
      all = {{h, k, l}};
      break;
    case 2:
      all = {{h, k, l}, {-h, -k, l}};
      break;
    case 4:
      all = {{h, k, l}, {-h, k, l}, {h, -k, l}, {-h, -k, l}};
      break;
    // Signs and swaps of h and k give eight entries, often with repeats: {1, 0, 0} yields (1 0 0),
    // (0 1 0), (-1 0 0) and (0 -1 0), each twice. A code not listed above lands here too.
    default:
      for (int sh : {1, -1})
        for (int sk : {1, -1}) {
          all.push_back({sh * h, sk * k, l});
          all.push_back({sk * k, sh * h, l});
        }
      if (f.code == -1) {
        const size_t n = all.size();
        for (size_t i = 0; i < n; ++i) all.push_back({all[i][0], all[i][1], -l});
      }
  }
  // Repeats must go: a plane held twice would count as two shared planes in the edge search and
  // turn facet diagonals into edges.
  std::vector<std::array<int, 3>> unique;
  for (const auto& n : all) {
    if (std::find(unique.begin(), unique.end(), n) == unique.end()) unique.push_back(n);
  }
  return unique;
}

bool inside(const Planes& planes, const std::array<double, 3>& x) {
  for (const Plane& p : planes.planes) {
    const double d = p.unit[0] * x[0] + p.unit[1] * x[1] + p.unit[2] * x[2];
    // An S plane keeps the side below w, any other type the side above it. The slack lets a vertex
    // pass the planes it lies on despite rounding.
    if (p.type == 'S' ? d > p.w + kEps : d < p.w - kEps) return false;
  }
  return true;
}

}  // namespace

std::vector<VertexRecord> brute_records(const Planes& planes) {
  const auto& P = planes.planes;
  const size_t n = P.size();
  std::vector<VertexRecord> records;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      for (size_t k = j + 1; k < n; ++k) {
        const auto &a = P[i].unit, &b = P[j].unit, &c = P[k].unit;
        // Cramer's rule on the rows a, b, c.
        const std::array<double, 3> bc{b[1] * c[2] - b[2] * c[1], b[2] * c[0] - b[0] * c[2], b[0] * c[1] - b[1] * c[0]};
        const std::array<double, 3> ca{c[1] * a[2] - c[2] * a[1], c[2] * a[0] - c[0] * a[2], c[0] * a[1] - c[1] * a[0]};
        const std::array<double, 3> ab{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        const double det = a[0] * bc[0] + a[1] * bc[1] + a[2] * bc[2];
        if (std::fabs(det) < 1e-10) continue;
        std::array<double, 3> x;
        for (int d = 0; d < 3; ++d) x[d] = (P[i].w * bc[d] + P[j].w * ca[d] + P[k].w * ab[d]) / det;
        if (!inside(planes, x)) continue;
        records.push_back({x, {static_cast<int>(i), static_cast<int>(j), static_cast<int>(k)}});
      }
  return records;
}

Model brute_model(const std::string& title, const std::vector<FamilySpec>& families) {
  Model m;
  m.inputs.control.title = title;
  for (size_t f = 0; f < families.size(); ++f) {
    const FamilySpec& spec = families[f];
    Family fam;
    fam.type = spec.type;
    fam.hkl = spec.hkl;
    fam.w = spec.w;
    fam.code = spec.code;
    for (const auto& n : images(spec)) {
      Plane p;
      p.hkl = n;
      p.norm = std::sqrt(double(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]));
      p.unit = {n[0] / p.norm, n[1] / p.norm, n[2] / p.norm};
      p.normal = {double(n[0]), double(n[1]), double(n[2])};
      p.w = spec.w;
      p.rhs = p.norm * spec.w;
      p.type = spec.type;
      p.family = static_cast<int>(f);
      if (p.type == 'B' && m.planes.base < 0) m.planes.base = static_cast<int>(m.planes.planes.size());
      m.planes.planes.push_back(p);
      ++fam.plane_count;
    }
    m.inputs.families.push_back(fam);
  }
  m.poly = build_polyhedron(m.planes, brute_records(m.planes));
  m.exact = exact_measures(m.inputs, m.planes, m.poly);
  return m;
}

void fill_fcc(Model& m, double a) {
  Atoms& at = m.atoms;
  at.filled = true;
  at.lattice.kind = 3;
  at.lattice.a = a;
  at.lattice.vectors = {{{0.0, a / 2, a / 2}, {a / 2, 0.0, a / 2}, {a / 2, a / 2, 0.0}}};
  at.lattice.basis = {{0.0, 0.0, 0.0}};
  double r = 0.0;
  for (const auto& v : m.poly.vertices) r = std::max(r, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
  const int n = static_cast<int>(std::ceil(2.0 * r / a)) + 1;
  for (int i = -n; i <= n; ++i)
    for (int j = -n; j <= n; ++j)
      for (int k = -n; k <= n; ++k) {
        if ((i + j + k) % 2 != 0) continue;  // fcc: the cubic grid of spacing a/2 with an even index sum
        const std::array<double, 3> x{i * a / 2, j * a / 2, k * a / 2};
        if (inside(m.planes, x)) at.positions.push_back(x);
      }
}

ShapeCase cube_case() { return {"cube", {{'S', {1, 0, 0}, 1.0, 0}, {'S', {0, 0, 1}, 1.0, -1}}, true}; }

ShapeCase octahedron_case() { return {"octahedron", {{'S', {1, 1, 1}, 1.0, -1}}, true}; }

ShapeCase truncated_octahedron_case() {
  return {"fcc-nanoparticle", {{'S', {1, 1, 1}, 1.283, -1}, {'S', {1, 0, 0}, 1.627, 0}, {'S', {0, 0, 1}, 1.627, -1}}, true};
}

// The base keeps z >= 0.3, so the lower {001} plane at z = -1.627 does not touch the solid.
ShapeCase supported_case() {
  return {"supported-particle",
          {{'B', {0, 0, 1}, 0.3, 1}, {'S', {1, 1, 1}, 1.283, -1}, {'S', {1, 0, 0}, 1.627, 0}, {'S', {0, 0, 1}, 1.627, -1}},
          false};
}

}  // namespace tavex::test
