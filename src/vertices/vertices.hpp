#pragma once
#include <array>
#include <cstddef>
#include <vector>

#include "model/variables.hpp"
#include "vertices/plane_tests.hpp"

namespace tavex {

// Intersects planes i, j, k. Returns false (point untouched) when their normals
// are linearly dependent.
bool point_3_planes(const Variables& v, int i, int j, int k, double point[3]);

// Half-space test of a point against every plane; raises volte_dentro by 1.
bool point_inside(Variables& v, const double point[3]);

// The planes prepared once for the triple search: normals as reals, right-hand
// sides w |n| and half-space tests. intersect() gives what point_3_planes gives;
// inside() what point_inside gives, raising volte_dentro the same way.
class PlaneSet {
 public:
  explicit PlaneSet(const Variables& v);
  bool intersect(int i, int j, int k, double point[3]) const;
  // The planes that rejected recent points are tried first: neighbouring
  // triples tend to fail on the same few planes, and the verdict is a conjunction.
  bool inside(Variables& v, const double point[3]);

 private:
  static constexpr size_t kRecent = 4;
  std::vector<std::array<double, 3>> normals_;
  std::vector<double> rhs_;
  std::vector<planes::HalfSpace> tests_;
  size_t recent_[kRecent] = {0, 1, 2, 3};  // taken modulo the plane count
  size_t next_ = 0;                        // the entry replaced next
};

// Merges the `inside_count` records of temp.vertices-in.dat into vertices,
// writes out.vertices.dat, out.distance-vertices-B.dat and out.plot-gnuplot.plt,
// sets altezza and numero_vertice. Returns V and P.
void crea_elenco_vertici(Variables& v, long long inside_count, int& V, int& P);

}  // namespace tavex
