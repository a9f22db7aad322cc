#include <algorithm>
#include <cmath>

#include "sites/tolerances.hpp"
#include "sites/lattice_geometry.hpp"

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

double layer_spacing(const std::array<Point3, 3>& vectors, const std::vector<Point3>& basis, const Point3& normal) {
  const double scale = sites::checked_scale(vectors, basis, "layer_spacing");
  const double tol = tolerance::kLatticeRelative * scale;
  double g = 0.0;
  for (const Point3& u : vectors) g = real_gcd(g, std::fabs(sites::dot(u, normal)), tol);
  // The basis offsets modulo g, sorted: the layers of one period.
  std::vector<double> offsets;
  for (const Point3& b : basis) {
    double o = std::fmod(sites::dot(b, normal), g);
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
