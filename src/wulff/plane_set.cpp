#include "core/linalg.hpp"
#include "tavex/search.hpp"
#include "tavex/tolerances.hpp"

namespace tavex {

PlaneSet::PlaneSet(const Planes& planes)
    : hkl_(planes.planes.size()),
      normals_(planes.planes.size()),
      rhs_(planes.planes.size()),
      letter_(planes.planes.size()),
      tests_(planes.planes.size()),
      cartesian_(planes.cartesian) {
  for (size_t i = 0; i < planes.planes.size(); ++i) {
    const Plane& p = planes.planes[i];
    hkl_[i] = p.hkl;
    letter_[i] = p.type;
    normals_[i] = p.normal;
    rhs_[i] = p.w * p.norm;
    tests_[i] = half_space(p, planes.cartesian, planes.tol.axis_slack);
  }
}

bool PlaneSet::intersect(int i, int j, int k, double point[3]) const {
  const size_t r[3] = {static_cast<size_t>(i), static_cast<size_t>(j), static_cast<size_t>(k)};
  double A[3][3];
  double b[3];
  for (int q = 0; q < 3; ++q) {
    for (int c = 0; c < 3; ++c) A[q][c] = normals_[r[q]][c];
    b[q] = rhs_[r[q]];
  }
  double B[3][3];
  if (!inverse_3x3(A, B, cartesian_ ? tol::kSingularUnitNormals : tol::kSingularDeterminant)) return false;
  for (int p = 0; p < 3; ++p) {
    double s = 0.0;
    for (int q = 0; q < 3; ++q) s = s + B[p][q] * b[q];
    point[p] = s;
  }
  return true;
}

bool PlaneSet::inside(const double point[3], size_t& hint) const {
  if (hint < tests_.size() && tests_[hint].rejects(point)) return false;
  for (size_t i = 0; i < tests_.size(); ++i) {
    if (tests_[i].rejects(point)) {
      hint = i;
      return false;
    }
  }
  return true;
}

}  // namespace tavex
