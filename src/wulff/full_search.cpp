#include "core/parallel_for.hpp"
#include "tavex/search.hpp"

namespace tavex {

namespace {

struct FirstPlane {
  std::vector<VertexRecord> records;
  long long calls = 0;
};

FirstPlane search_first_plane(const PlaneSet& planes, int i) {
  FirstPlane r;
  visit_triples(planes, i, i + 1, planes.size(), [&](const double* p, int j, int k, bool inside) {
    ++r.calls;
    if (inside) r.records.push_back({{p[0], p[1], p[2]}, {i, j, k}});
  });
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
    s.inside_calls.push_back(part.calls);
  }
  return s;
}

}  // namespace tavex
