/*
 * Tries every triple by brute force, one task per first plane, and joins the parts in plane order
 * so the records keep triple order.
 */
#include "parallel/parallel_for.hpp"
#include "vertices/inside_search.hpp"

namespace tavex {

namespace {

struct FirstPlane {
  std::vector<VertexRecord> records;
  long long calls = 0;
};

FirstPlane search_first_plane(const PlaneSet& planes, int i) {
  const int M = planes.size();
  FirstPlane r;
  // Local to the task, so threads share no hint.
  size_t hint = 0;
  double p[3];
  for (int j = i + 1; j < M; ++j)
    for (int k = j + 1; k < M; ++k) {
      if (!planes.intersect(i, j, k, p)) continue;
      ++r.calls;
      if (planes.inside(p, hint)) r.records.push_back({{p[0], p[1], p[2]}, {i, j, k}});
    }
  return r;
}

}  // namespace

InsideSearch triple_search_records(const PlaneSet& planes, unsigned threads) {
  const auto M = static_cast<size_t>(planes.size());
  // the last planes have almost no triples: hand out one first plane at a time
  auto parts = parallel_for(M, threads, [&](size_t r) { return search_first_plane(planes, static_cast<int>(r)); });
  InsideSearch s;
  for (FirstPlane& part : parts) {
    s.records.insert(s.records.end(), part.records.begin(), part.records.end());
    // One entry per plane, even without triples: four planes with independent normals throughout
    // give 3, 1, 0, 0.
    s.inside_calls.push_back(part.calls);
  }
  return s;
}

}  // namespace tavex
