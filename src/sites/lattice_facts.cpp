#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "sites/tolerances.hpp"
#include "sites/lattice_geometry.hpp"

namespace tavex {

namespace {

constexpr int kShell = 3;  // translation coefficients searched, -kShell .. kShell

// Distances from basis atom b to every other atom of the searched translations.
std::vector<double> distances_from(const std::array<Point3, 3>& v, const std::vector<Point3>& basis, size_t b) {
  std::vector<double> d;
  for (int i = -kShell; i <= kShell; ++i)
    for (int j = -kShell; j <= kShell; ++j)
      for (int k = -kShell; k <= kShell; ++k)
        for (const Point3& q : basis) {
          Point3 r;
          for (int c = 0; c < 3; ++c) r[c] = q[c] + v[0][c] * i + v[1][c] * j + v[2][c] * k - basis[b][c];
          const double len = std::sqrt(sites::dot(r, r));
          d.push_back(len);
        }
  return d;
}

}  // namespace

LatticeFacts lattice_facts(const std::array<Point3, 3>& vectors, const std::vector<Point3>& basis) {
  const double scale = sites::checked_scale(vectors, basis, "lattice_facts");
  const double tol = tolerance::kLatticeRelative * scale;
  // The two smallest distinct distances over every basis atom.
  double d1 = std::numeric_limits<double>::infinity();
  double d2 = d1;
  std::vector<std::vector<double>> all;
  for (size_t b = 0; b < basis.size(); ++b) {
    all.push_back(distances_from(vectors, basis, b));
    for (double x : all.back()) {
      if (x <= tol) continue;  // the atom itself (or a basis atom on top of it)
      if (x < d1 - tol) {
        d2 = d1;
        d1 = x;
      } else if (x > d1 + tol && x < d2 - tol) {
        d2 = x;
      }
    }
  }
  LatticeFacts f;
  f.d1 = d1;
  f.d2 = d2;
  f.cutoff = (d1 + d2) / 2;
  f.bulk_count = std::numeric_limits<int>::max();
  for (const std::vector<double>& d : all) {
    const int n = static_cast<int>(std::count_if(d.begin(), d.end(), [&](double x) { return x > tol && x < f.cutoff; }));
    f.bulk_count = std::min(f.bulk_count, n);
  }
  return f;
}

}  // namespace tavex
