#pragma once
// Solids set up by hand for the topology tests: vertices with their planes, built by build_polyhedron.
#include <array>
#include <vector>

#include "tavex/planes.hpp"
#include "tavex/polyhedron.hpp"
#include "tavex/search.hpp"

namespace tavex::test {

// A vertex at x on the planes with these 1-based labels (as the files print them), in this order.
struct Corner {
  Vec3 x;
  std::vector<int> planes;
};

// Inside records that make exactly these vertices: per corner, one record per plane (the plane thrice, so that it
// adds itself alone), all at the corner's point. The corners lie further apart than the merge distance.
inline std::vector<VertexRecord> records_of(const std::vector<Corner>& corners) {
  std::vector<VertexRecord> records;
  for (const Corner& c : corners)
    for (int q : c.planes) records.push_back({c.x, {q - 1, q - 1, q - 1}});
  return records;
}

// The polyhedron of the corners: their vertices with their plane lists as given, the edges by the shared-plane
// rule, the facets and their walks.
inline Polyhedron solid_of(const Planes& planes, const std::vector<Corner>& corners) {
  return build_polyhedron(planes, records_of(corners));
}

}  // namespace tavex::test
