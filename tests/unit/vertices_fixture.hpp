#pragma once
// Plane sets set up by hand for the vertex-search tests, and the triple loop
// that fills temp.vertices-in.dat the way the run does.
#include <cmath>
#include <vector>

#include "model/variables.hpp"
#include "textio/free_format.hpp"
#include "vertices/vertices.hpp"

namespace tavex::test {

struct PlaneSpec {
  int h, k, l;
  double w;
  char letter = 'S';
};

// Fills the plane arrays, the norms and the base label; no plane is a copy.
inline void set_planes(Variables& v, const std::vector<PlaneSpec>& planes) {
  const size_t M = planes.size();
  v.normali.reserve_rows(M, 3);
  v.esup.reserve_rows(M);
  v.prod.reserve_rows(M);
  v.type_surf.reserve_rows(M);
  v.modulus_nor.reserve_rows(M);
  v.plane_is_copy.reserve_rows(M);
  v.label_base = 0;
  size_t i = 0;
  for (const auto& p : planes) {
    ++i;
    v.normali(i, 1) = p.h;
    v.normali(i, 2) = p.k;
    v.normali(i, 3) = p.l;
    v.modulus_nor(i) = std::sqrt(static_cast<double>(p.h * p.h + p.k * p.k + p.l * p.l));
    v.esup(i) = p.w;
    v.prod(i) = p.w * v.modulus_nor(i);
    v.type_surf(i) = p.letter;
    if (p.letter == 'B' && v.label_base == 0) v.label_base = static_cast<int>(i);
  }
}

// n planes that play no part in the geometry of a test, only in its labels.
inline void set_plain_planes(Variables& v, int n) {
  std::vector<PlaneSpec> planes;
  for (int q = 1; q <= n; ++q) planes.push_back({1, q, 0, 1.0});
  set_planes(v, planes);
}

// The six planes of the cube of edge 2, in the order the expansion gives them.
inline void set_cube(Variables& v) {
  set_planes(v, {{1, 0, 0, 1.0}, {-1, 0, 0, 1.0}, {0, 1, 0, 1.0}, {0, -1, 0, 1.0}, {0, 0, 1, 1.0}, {0, 0, -1, 1.0}});
}

// Every triple i < j < k; the inside points go to temp.vertices-in.dat as the
// run writes them. Returns their number.
inline long long write_inside_records(Variables& v) {
  const int M = static_cast<int>(v.normali.rows());
  OutFile in = OutFile::open(v.path("temp.vertices-in.dat"));
  long long count = 0;
  double p[3];
  for (int i = 1; i <= M; ++i)
    for (int j = i + 1; j <= M; ++j)
      for (int k = j + 1; k <= M; ++k)
        if (point_3_planes(v, i, j, k, p) && point_inside(v, p)) {
          free_line(in, p[0], p[1], p[2], i, j, k, true, true);
          ++count;
        }
  in.close();
  return count;
}

}  // namespace tavex::test
