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
  if (M == 0) return true;
  // The recent rejecting planes, all four tested at once: one branch, and the
  // divisions overlap.
  bool out = false;
  for (size_t r = 0; r < kRecent; ++r) out = out | tests_[recent_[r] % M].rejects(point);
  if (out) return false;
  for (size_t i = 0; i < M; ++i) {
    if (tests_[i].rejects(point)) {
      recent_[next_] = i;
      next_ = (next_ + 1) % kRecent;
      return false;
    }
  }
  return true;
}

}  // namespace tavex
