#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "tavex/tolerances.hpp"
#include "atoms/lattice_geometry.hpp"

namespace tavex {

namespace {

constexpr int kShell = 3;  // translation coefficients of the two smallest distances, -kShell .. kShell

// Distances from basis atom b to every other atom of those translations, in their order.
std::vector<double> near_distances(const std::array<Vec3, 3>& v, const std::vector<Vec3>& basis, size_t b) {
  std::vector<double> d;
  for (int i = -kShell; i <= kShell; ++i)
    for (int j = -kShell; j <= kShell; ++j)
      for (int k = -kShell; k <= kShell; ++k)
        for (const Vec3& q : basis) {
          Vec3 r;
          for (int c = 0; c < 3; ++c) r[c] = q[c] + v[0][c] * i + v[1][c] * j + v[2][c] * k - basis[b][c];
          d.push_back(std::sqrt(dot(r, r)));
        }
  return d;
}

// Distances from basis atom b to every other atom within `radius` (the atom itself left out), ascending.
std::vector<double> distances_from(const std::array<Vec3, 3>& v, const std::vector<Vec3>& basis, size_t b,
                                   const long long (&reach)[3], double radius, double tol) {
  std::vector<double> d;
  for (long long i = -reach[0]; i <= reach[0]; ++i)
    for (long long j = -reach[1]; j <= reach[1]; ++j)
      for (long long k = -reach[2]; k <= reach[2]; ++k)
        for (const Vec3& q : basis) {
          Vec3 r;
          for (int c = 0; c < 3; ++c)
            r[c] = q[c] + v[0][c] * static_cast<double>(i) + v[1][c] * static_cast<double>(j) +
                   v[2][c] * static_cast<double>(k) - basis[b][c];
          const double len = std::sqrt(dot(r, r));
          if (len > tol && len <= radius) d.push_back(len);
        }
  std::sort(d.begin(), d.end());
  return d;
}

// The first shell of one atom from its sorted distances.
ShellFacts shell_of(const std::vector<double>& d, double tol) {
  ShellFacts s;
  if (d.empty()) return s;
  s.nearest = d.front();
  const double edge = 1.05 * s.nearest + tol;
  size_t n = 0;
  while (n < d.size() && d[n] <= edge) ++n;
  s.shell = d[n - 1];
  s.next = n < d.size() ? d[n] : 2.0 * s.shell;
  s.cutoff = (s.shell + s.next) / 2;
  s.bulk_count = static_cast<int>(n);
  return s;
}

}  // namespace

LatticeFacts lattice_facts(const std::array<Vec3, 3>& vectors, const std::vector<Vec3>& basis,
                           const std::vector<int>& species) {
  const double scale = sites::checked_scale(vectors, basis, "lattice_facts");
  if (!species.empty() && species.size() != basis.size())
    throw std::invalid_argument("lattice_facts: one species per basis atom is needed");
  const double tol = tol::kLatticeRelative * scale;
  // Atom b's image along the shortest vector t is at |t|, so its shell ends by 1.05 |t| and the distance after it
  // by 2 |t|: the atoms within that radius hold both, whatever the cell's shape.
  double shortest = std::numeric_limits<double>::infinity();
  for (const Vec3& u : vectors) shortest = std::min(shortest, std::sqrt(dot(u, u)));
  const double radius = 2.0 * shortest + tol;
  const double volume = dot(vectors[0], cross(vectors[1], vectors[2]));
  long long reach[3];
  for (int k = 0; k < 3; ++k) {
    // |x . b_k| <= radius |b_k| for the reciprocal row b_k; the basis adds less than one cell.
    const Vec3 b = cross(vectors[static_cast<size_t>((k + 1) % 3)], vectors[static_cast<size_t>((k + 2) % 3)]);
    reach[k] = static_cast<long long>(std::ceil(radius * std::sqrt(dot(b, b)) / std::fabs(volume))) + 1;
  }
  LatticeFacts f;
  f.d1 = std::numeric_limits<double>::infinity();
  f.d2 = f.d1;
  f.bulk_count = std::numeric_limits<int>::max();
  // The two smallest distinct distances over every basis atom.
  for (size_t b = 0; b < basis.size(); ++b) {
    for (double x : near_distances(vectors, basis, b)) {
      if (x <= tol) continue;  // the atom itself (or a basis atom on top of it)
      if (x < f.d1 - tol) {
        f.d2 = f.d1;
        f.d1 = x;
      } else if (x > f.d1 + tol && x < f.d2 - tol) {
        f.d2 = x;
      }
    }
  }
  for (size_t b = 0; b < basis.size(); ++b) {
    ShellFacts s = shell_of(distances_from(vectors, basis, b, reach, radius, tol), tol);
    // A shell of the nearest distance followed by the second is the cubic lattices' (d1 + d2) / 2, to the bit.
    if (std::fabs(s.shell - f.d1) <= tol) s.shell = f.d1;
    if (std::fabs(s.next - f.d2) <= tol) s.next = f.d2;
    s.cutoff = (s.shell + s.next) / 2;
    s.species = species.empty() ? 0 : species[b];
    f.cutoff = std::max(f.cutoff, s.cutoff);
    f.bulk_count = std::min(f.bulk_count, s.bulk_count);
    f.shells.push_back(s);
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
