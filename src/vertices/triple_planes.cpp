/*
 * Holds the planes as parallel arrays that must agree in length, with normals converted to double
 * and half-space tests built once in the constructor. Intersection reads the normals and
 * right-hand sides, while the inside queries read only the prepared tests.
 */
#include "vertices/triple_planes.hpp"

#include <stdexcept>

namespace tavex {

TriplePlanes::TriplePlanes(std::vector<std::array<int, 3>> hkl, std::vector<double> rhs, std::vector<double> prod,
                           std::vector<char> letter)
    : hkl_(std::move(hkl)), rhs_(std::move(rhs)), prod_(std::move(prod)), letter_(std::move(letter)) {
  const size_t M = hkl_.size();
  // Checks the members, since the parameters have already been moved from.
  if (rhs_.size() != M || prod_.size() != M || letter_.size() != M)
    throw std::invalid_argument("TriplePlanes: arrays of different lengths");
  normals_.resize(M);
  tests_.resize(M);
  for (size_t i = 0; i < M; ++i) {
    for (int c = 0; c < 3; ++c) normals_[i][c] = static_cast<double>(hkl_[i][c]);
    tests_[i] = planes::HalfSpace(hkl_[i].data(), prod_[i], letter_[i]);
  }
}

TriplePlanes TriplePlanes::from(const Planes& planes) {
  std::vector<std::array<int, 3>> hkl;
  std::vector<double> rhs;
  std::vector<char> letter;
  for (const Plane& p : planes.planes) {
    hkl.push_back(p.hkl);
    rhs.push_back(p.rhs);
    letter.push_back(p.type);
  }
  // Copied before the call below moves rhs away.
  std::vector<double> prod = rhs;
  return TriplePlanes(std::move(hkl), std::move(rhs), std::move(prod), std::move(letter));
}

bool TriplePlanes::intersect(int i, int j, int k, double point[3]) const {
  // Labels count from 1 and the arrays from 0: planes 1, 2, 3 read entries 0, 1, 2.
  const size_t r[3] = {static_cast<size_t>(i - 1), static_cast<size_t>(j - 1), static_cast<size_t>(k - 1)};
  double A[3][3];
  double b[3];
  for (int q = 0; q < 3; ++q) {
    for (int c = 0; c < 3; ++c) A[q][c] = normals_[r[q]][c];
    b[q] = rhs_[r[q]];
  }
  return planes::intersect(A, b, point);
}

bool TriplePlanes::inside(const double point[3]) const {
  for (const planes::HalfSpace& t : tests_)
    if (t.rejects(point)) return false;
  return true;
}

bool TriplePlanes::inside(const double point[3], size_t& hint) const {
  // The hint only saves time: if its plane does not reject, the full scan still decides. It stays
  // unchanged when the point is accepted.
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
