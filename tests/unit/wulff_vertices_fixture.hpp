#pragma once
// Plane sets set up by hand for the vertex-search tests, and the triple loop that finds the inside records the
// way the run does.
#include <vector>

#include "tavex/planes.hpp"
#include "tavex/search.hpp"
#include "test_support.hpp"

namespace tavex::test {

// n planes that play no part in the geometry of a test, only in its labels.
inline Planes plain_planes(int n) {
  std::vector<PlaneSpec> planes;
  for (int q = 1; q <= n; ++q) planes.push_back({1, q, 0, 1.0});
  return make_planes(planes);
}

// The six planes of the cube of edge 2, in the order the expansion gives them.
inline Planes cube_planes() {
  return make_planes({{1, 0, 0, 1.0}, {-1, 0, 0, 1.0}, {0, 1, 0, 1.0}, {0, -1, 0, 1.0}, {0, 0, 1, 1.0}, {0, 0, -1, 1.0}});
}

// Every triple i < j < k, one after the other; the inside points, as the run hands them on. `tests` gets the
// number of inside tests made (one per triple whose planes meet in a point).
inline std::vector<VertexRecord> triple_loop_records(const Planes& planes, long long* tests = nullptr) {
  const int M = static_cast<int>(planes.planes.size());
  PlaneSet set(planes);
  std::vector<VertexRecord> records;
  long long made = 0;
  size_t hint = 0;
  double p[3];
  for (int i = 0; i < M; ++i)
    for (int j = i + 1; j < M; ++j)
      for (int k = j + 1; k < M; ++k) {
        if (!set.intersect(i, j, k, p)) continue;
        ++made;
        if (set.inside(p, hint)) records.push_back({{p[0], p[1], p[2]}, {i, j, k}});
      }
  if (tests) *tests = made;
  return records;
}

}  // namespace tavex::test
