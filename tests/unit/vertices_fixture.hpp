#pragma once
// Plane sets set up by hand for the vertex-search tests, and the triple loop
// that fills temp.vertices-in.dat the way the run does.
#include <cmath>
#include <vector>

#include "model/variables.hpp"
#include "test_support.hpp"
#include "textio/free_format.hpp"
#include "vertices/vertices.hpp"

namespace tavex::test {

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
