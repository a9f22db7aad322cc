/*
 * Stores each polygon side with the smaller index first, so a side walked in opposite directions
 * by two facets gives equal pairs, which sorting brings together and unique drops; geo_text's
 * binary search relies on this order.
 */
#include <algorithm>

#include "exporters/exporters.hpp"

namespace tavex {

std::vector<std::array<int, 2>> facet_edges(const std::vector<ExactFacet>& facets) {
  std::vector<std::array<int, 2>> edges;
  for (const ExactFacet& f : facets) {
    const size_t n = f.polygon.size();
    for (size_t i = 0; i < n; ++i) {
      const int a = f.polygon[i];
      const int b = f.polygon[(i + 1) % n];
      edges.push_back({std::min(a, b), std::max(a, b)});
    }
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  return edges;
}

}  // namespace tavex
