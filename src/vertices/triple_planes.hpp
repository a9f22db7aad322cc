#pragma once
// The planes of the triple search as plain data, independent of the model
// record: integer normals, right-hand sides w |n|, half-space tests.
#include <array>
#include <vector>

#include "model/planes.hpp"
#include "vertices/plane_tests.hpp"

namespace tavex {

// One inside record of the triple search: the point where planes i < j < k
// meet (1-based labels, as temp.vertices-in.dat prints them).
struct InsideRecord {
  std::array<double, 3> x{};
  std::array<int, 3> planes{};
  bool operator==(const InsideRecord&) const = default;
};

class TriplePlanes {
 public:
  TriplePlanes() = default;
  // hkl: M integer normals; rhs: M right-hand sides w |n| of the intersections;
  // prod: M values of the half-space tests (w |n| as the input stage formed
  // it); letter: M of 'S' or 'B'. All four of the same length.
  TriplePlanes(std::vector<std::array<int, 3>> hkl, std::vector<double> rhs, std::vector<double> prod,
               std::vector<char> letter);
  // From the model's plane set: rhs = prod = w |n|.
  static TriplePlanes from(const Planes& planes);

  int size() const { return static_cast<int>(hkl_.size()); }
  const std::array<int, 3>& hkl(int label) const { return hkl_[static_cast<size_t>(label - 1)]; }
  double rhs(int label) const { return rhs_[static_cast<size_t>(label - 1)]; }
  double prod(int label) const { return prod_[static_cast<size_t>(label - 1)]; }
  char letter(int label) const { return letter_[static_cast<size_t>(label - 1)]; }
  const planes::HalfSpace& test(int label) const { return tests_[static_cast<size_t>(label - 1)]; }

  // The point where planes i, j, k (1-based labels) meet, the rows in that
  // order: what point_3_planes and PlaneSet::intersect give, bit for bit.
  // False when the normals are linearly dependent (point untouched).
  bool intersect(int i, int j, int k, double point[3]) const;
  // The inside test's verdict (point_inside's), without its counter.
  bool inside(const double point[3]) const;
  // The same verdict, trying plane `hint` (0-based) first and setting it to the
  // plane that rejected: neighbouring triples tend to fail on the same plane.
  bool inside(const double point[3], size_t& hint) const;

 private:
  std::vector<std::array<int, 3>> hkl_;
  std::vector<std::array<double, 3>> normals_;
  std::vector<double> rhs_;
  std::vector<double> prod_;
  std::vector<char> letter_;
  std::vector<planes::HalfSpace> tests_;
};

}  // namespace tavex
