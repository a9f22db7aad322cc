#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "tavex/tolerances.hpp"
#include "atoms/lattice_geometry.hpp"

namespace tavex {

namespace {

constexpr int kShell = 3;  // translation coefficients searched, -kShell .. kShell

// Distances from basis atom b to every other atom of the searched translations.
std::vector<double> distances_from(const std::array<Vec3, 3>& v, const std::vector<Vec3>& basis, size_t b) {
  std::vector<double> d;
  for (int i = -kShell; i <= kShell; ++i)
    for (int j = -kShell; j <= kShell; ++j)
      for (int k = -kShell; k <= kShell; ++k)
        for (const Vec3& q : basis) {
          Vec3 r;
          for (int c = 0; c < 3; ++c) r[c] = q[c] + v[0][c] * i + v[1][c] * j + v[2][c] * k - basis[b][c];
          const double len = std::sqrt(dot(r, r));
          d.push_back(len);
        }
  return d;
}

}  // namespace

LatticeFacts lattice_facts(const std::array<Vec3, 3>& vectors, const std::vector<Vec3>& basis) {
  const double scale = sites::checked_scale(vectors, basis, "lattice_facts");
  const double tol = tol::kLatticeRelative * scale;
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

namespace tavex {

namespace {

// The largest g with x, y in g Z (both >= 0), values below tol counting as 0.
double real_gcd(double x, double y, double tol) {
  if (x < y) std::swap(x, y);
  while (y > tol) {
    const double r = std::fmod(x, y);
    x = y;
    y = r;
  }
  return x;
}

}  // namespace

double layer_spacing(const std::array<Vec3, 3>& vectors, const std::vector<Vec3>& basis, const Vec3& normal) {
  const double scale = sites::checked_scale(vectors, basis, "layer_spacing");
  const double tol = tol::kLatticeRelative * scale;
  double g = 0.0;
  for (const Vec3& u : vectors) g = real_gcd(g, std::fabs(dot(u, normal)), tol);
  // The basis offsets modulo g, sorted: the layers of one period.
  std::vector<double> offsets;
  for (const Vec3& b : basis) {
    double o = std::fmod(dot(b, normal), g);
    if (o < 0) o = o + g;
    offsets.push_back(o);
  }
  std::sort(offsets.begin(), offsets.end());
  double gap = g;
  for (size_t k = 1; k < offsets.size(); ++k) {
    const double d = offsets[k] - offsets[k - 1];
    if (d > tol) gap = std::min(gap, d);
  }
  const double wrap = offsets.front() + g - offsets.back();  // from the last layer to the first of the next period
  if (wrap > tol) gap = std::min(gap, wrap);
  return gap;
}

}  // namespace tavex
