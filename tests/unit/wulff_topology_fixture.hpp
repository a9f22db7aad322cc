#pragma once
// Solids set up by hand for the topology tests: vertices with their planes, and edge lists.
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "tavex/solid.hpp"

namespace tavex::test {

// A vertex at x on the planes with these 1-based labels (as the files print them).
struct Corner {
  std::array<double, 3> x;
  std::vector<int> planes;
};

// The solid as the vertex stage leaves it: vertices (taken as given) and their plane lists.
inline Solid solid_of(const std::vector<Corner>& corners) {
  Solid s;
  for (const Corner& c : corners) {
    s.vertices.push_back(c.x);
    s.vertices_exact.push_back(c.x);
    std::vector<int> planes;
    for (int q : c.planes) planes.push_back(q - 1);
    s.vertex_planes.push_back(planes);
  }
  return s;
}

// Edges written as out.bound-vertices.dat lists them ("p1 p2" per line, 1-based), as 0-based pairs.
inline std::vector<std::array<int, 2>> edges_of(const std::string& list) {
  std::istringstream in(list);
  std::vector<std::array<int, 2>> edges;
  for (int a = 0, b = 0; in >> a >> b;) edges.push_back({a - 1, b - 1});
  return edges;
}

}  // namespace tavex::test
