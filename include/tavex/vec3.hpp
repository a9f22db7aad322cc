#pragma once
// The one 3-vector type of TAVEX and its arithmetic, with the integer index triples and 3 x 3 matrices.
//
// Every sum here starts from 0.0 and adds its terms in index order (x, then y, then z), so a result is the same
// bit for bit wherever it is computed.
#include <array>
#include <cmath>

namespace tavex {

// A point or a direction in Cartesian coordinates, [0..2] for x, y, z.
using Vec3 = std::array<double, 3>;
// Miller indices (h k l), or any integer triple.
using Hkl = std::array<int, 3>;
// A real 3 x 3 matrix as three rows.
using Mat3 = std::array<Vec3, 3>;
// An integer 3 x 3 matrix as three rows (a point-group operation).
using IntMat3 = std::array<Hkl, 3>;

// a + b.
inline Vec3 add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

// a - b.
inline Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// s a.
inline Vec3 scale(const Vec3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }

// a . b, summed from 0.0 in index order.
inline double dot(const Vec3& a, const Vec3& b) {
  double s = 0.0;
  for (int c = 0; c < 3; ++c) s += a[c] * b[c];
  return s;
}

// a x b.
inline Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// |a|.
inline double norm(const Vec3& a) { return std::sqrt(dot(a, a)); }

// |a - b|, as sqrt(dx^2 + dy^2 + dz^2) (the form every distance of the legacy files is computed in).
inline double distance(const Vec3& a, const Vec3& b) {
  const double dx = a[0] - b[0];
  const double dy = a[1] - b[1];
  const double dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The indices as reals.
inline Vec3 to_vec3(const Hkl& n) {
  return {static_cast<double>(n[0]), static_cast<double>(n[1]), static_cast<double>(n[2])};
}

}  // namespace tavex
