/*
 * Builds a crystal lattice from its three edges and three angles. The parameters are checked
 * first, because the later divisions and the square root rely on them. The direct vectors follow,
 * with a along x and b in the xy plane, and from them come the reciprocal vectors and the metric
 * of dot products.
 */
#include <cmath>
#include <numbers>
#include <sstream>

#include "crystal/crystal.hpp"
#include "crystal/tolerances.hpp"

namespace tavex {

namespace {

// Exact values where the cell angles usually are, so right angles give exact zeros.
double cos_deg(double x) {
  // The cosine of a rounded pi/2 comes out near 6e-17 instead of 0.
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

Vec3 cross(const Vec3& u, const Vec3& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// The leading 0.0 turns a sum of negative zeros into a plain zero.
double dot(const Vec3& u, const Vec3& v) { return 0.0 + u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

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
  // The squared volume of the cell with unit edges: 1 for three right angles, 0.5 for three of 60
  // degrees, and 0 for three of 120, where the axes lie in one plane.
  const double volume2 = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
  if (!(volume2 > crystal_tol::kCellVolume2))
    throw CrystalError("the angles alpha = " + text(alpha) + ", beta = " + text(beta) + ", gamma = " + text(gamma) +
                       " close no cell (the metric tensor is not positive definite)");

  CrystalLattice lat;
  lat.a = a, lat.b = b, lat.c = c, lat.alpha = alpha, lat.beta = beta, lat.gamma = gamma;
  const double sg = sin_deg(gamma);
  const double c1 = c * cb;
  // Solves b . c = b c cos(alpha) for the y part of c; sg is not 0 because gamma lies strictly
  // between 0 and 180.
  const double c2 = c * (ca - cb * cg) / sg;
  lat.direct = {Vec3{a, 0.0, 0.0}, Vec3{b * cg, b * sg, 0.0}, Vec3{c1, c2, std::sqrt(c * c - c1 * c1 - c2 * c2)}};
  const Mat3& d = lat.direct;
  const Vec3 c23 = cross(d[1], d[2]), c31 = cross(d[2], d[0]), c12 = cross(d[0], d[1]);
  const double volume = dot(d[0], c23);
  // Reciprocal row i times direct row j gives 1 for i = j and 0 otherwise, without a factor 2 pi.
  for (int j = 0; j < 3; ++j) {
    lat.reciprocal[0][j] = c23[j] / volume;
    lat.reciprocal[1][j] = c31[j] / volume;
    lat.reciprocal[2][j] = c12[j] / volume;
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) lat.metric[i][j] = dot(d[i], d[j]);
  return lat;
}

}  // namespace tavex
