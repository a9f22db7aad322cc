/*
 * Counts directed sides, then requires each to occur once with its reverse once, every vertex to
 * be used and Euler's formula to hold. The edge count must come from the same facets.
 */
#include <algorithm>
#include <map>
#include <utility>

#include "exporters/exporters.hpp"

namespace tavex {

bool is_closed_surface(const std::vector<ExactFacet>& facets, size_t vertex_count, size_t edge_count) {
  std::map<std::pair<int, int>, int> directed;  // side a -> b: how many facets run along it that way
  std::vector<bool> used(vertex_count, false);
  long long faces = 0;
  for (const ExactFacet& f : facets) {
    const size_t n = f.polygon.size();
    if (n == 0) continue;
    ++faces;
    for (size_t i = 0; i < n; ++i) {
      const int a = f.polygon[i];
      const int b = f.polygon[(i + 1) % n];
      // Two facets sharing side 3-7 give (3, 7) and (7, 3); with one wound the wrong way, (3, 7)
      // counts 2 and the check fails.
      ++directed[{a, b}];
      used[static_cast<size_t>(a)] = true;
    }
  }
  for (const auto& [side, count] : directed) {
    if (count != 1) return false;
    const auto back = directed.find({side.second, side.first});
    if (back == directed.end() || back->second != 1) return false;
  }
  if (std::find(used.begin(), used.end(), false) != used.end()) return false;
  // Empty input gives 0 here, so it is not closed.
  return static_cast<long long>(vertex_count) - static_cast<long long>(edge_count) + faces == 2;
}

}  // namespace tavex
