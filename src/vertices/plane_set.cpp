#include "vertices/plane_tests.hpp"
#include "vertices/vertices.hpp"

namespace tavex {

PlaneSet::PlaneSet(const Variables& v) : normals_(v.normali.rows()), rhs_(v.normali.rows()), tests_(v.normali.rows()) {
  for (size_t i = 1; i <= v.normali.rows(); ++i) {
    const int* n = v.normali.row(i);
    for (int c = 0; c < 3; ++c) normals_[i - 1][c] = static_cast<double>(n[c]);
    rhs_[i - 1] = v.esup(i) * v.modulus_nor(i);
    tests_[i - 1] = planes::HalfSpace(n, v.prod(i), v.type_surf(i));
  }
}

bool PlaneSet::intersect(int i, int j, int k, double point[3]) const {
  const size_t r[3] = {static_cast<size_t>(i - 1), static_cast<size_t>(j - 1), static_cast<size_t>(k - 1)};
  double A[3][3];
  double b[3];
  for (int q = 0; q < 3; ++q) {
    for (int c = 0; c < 3; ++c) A[q][c] = normals_[r[q]][c];
    b[q] = rhs_[r[q]];
  }
  return planes::intersect(A, b, point);
}

bool PlaneSet::inside(Variables& v, const double point[3]) {
  ++v.volte_dentro;
  const size_t M = tests_.size();
  if (last_ < M && tests_[last_].rejects(point)) return false;
  for (size_t i = 0; i < M; ++i) {
    if (i != last_ && tests_[i].rejects(point)) {
      last_ = i;
      return false;
    }
  }
  return true;
}

}  // namespace tavex
