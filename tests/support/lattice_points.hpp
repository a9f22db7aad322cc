#pragma once
// Lattice points inside a polyhedron, for the site tests: the polyhedron is given by outward unit normals
// and distances, and the points are generated directly (not by the program's filling).
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace tavex::test {

using P3 = std::array<double, 3>;

struct Lattice3 {
  std::array<P3, 3> vectors;
  std::vector<P3> basis;
};

inline Lattice3 cubic_lattice(const std::string& kind, double a) {
  Lattice3 l{{P3{a, 0, 0}, P3{0, a, 0}, P3{0, 0, a}}, {P3{0, 0, 0}}};
  const double h = a / 2;
  if (kind == "bcc") l.basis.push_back({h, h, h});
  if (kind == "fcc" || kind == "diamond") {
    l.basis.push_back({h, h, 0});
    l.basis.push_back({0, h, h});
    l.basis.push_back({h, 0, h});
  }
  if (kind == "diamond")
    for (int b = 0; b < 4; ++b) l.basis.push_back({l.basis[b][0] + a / 4, l.basis[b][1] + a / 4, l.basis[b][2] + a / 4});
  return l;
}

inline Lattice3 hexagonal_lattice(double a, double c) {
  return {{P3{a, 0, 0}, P3{a / 2, a * std::sqrt(3.0) / 2, 0}, P3{0, 0, c}}, {P3{0, 0, 0}}};
}

struct Face {
  P3 n;      // outward normal, any length (normalised here)
  double w;  // n/|n| . x <= w
};

inline std::vector<P3> points_inside(const Lattice3& l, const std::vector<Face>& faces, int range) {
  std::vector<P3> out;
  for (int i = -range; i <= range; ++i)
    for (int j = -range; j <= range; ++j)
      for (int k = -range; k <= range; ++k)
        for (const P3& b : l.basis) {
          P3 p;
          for (int c = 0; c < 3; ++c) p[c] = b[c] + l.vectors[0][c] * i + l.vectors[1][c] * j + l.vectors[2][c] * k;
          bool in = true;
          for (const Face& f : faces) {
            const double len = std::sqrt(f.n[0] * f.n[0] + f.n[1] * f.n[1] + f.n[2] * f.n[2]);
            if ((f.n[0] * p[0] + f.n[1] * p[1] + f.n[2] * p[2]) / len > f.w + 1e-9) in = false;
          }
          if (in) out.push_back(p);
        }
  return out;
}

// The faces of a family: every sign combination of (h, k, l) and, with `permute`, every order of them.
inline std::vector<Face> family(int h, int k, int l, double w, bool permute = true) {
  std::vector<Face> out;
  auto has = [&](const P3& n) {
    for (const Face& f : out)
      if (f.n == n) return true;
    return false;
  };
  const int idx[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  const int v[3] = {h, k, l};
  for (int p = 0; p < (permute ? 6 : 1); ++p)
    for (int s = 0; s < 8; ++s) {
      P3 n;
      for (int c = 0; c < 3; ++c) n[c] = (s >> c & 1 ? -1.0 : 1.0) * v[idx[p][c]];
      if (!has(n)) out.push_back({n, w});
    }
  return out;
}

}  // namespace tavex::test
