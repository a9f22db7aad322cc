#pragma once
// The solid found by the vertex search and the topology stages.
#include <array>
#include <vector>

namespace tavex {

struct Solid {
  // V vertices, in the order (and with the labels - 1) of out.vertices.dat.
  std::vector<std::array<double, 3>> vertices;        // as out.vertices.dat holds them (5 decimals); legacy stages use these
  std::vector<std::array<double, 3>> vertices_exact;  // as computed, before rounding; exports use these
  std::vector<std::vector<int>> vertex_planes;        // 0-based plane indices through each vertex, in file order
  // E edges: 0-based vertex pairs (first < second) in the order of out.bound-vertices.dat.
  std::vector<std::array<int, 2>> edges;
  // Per plane (M): the legacy polygon walk (0-based vertex indices, not closed; empty when the plane has no vertex),
  // its area by the barycentre fan and the barycentre, as out.AREAS.dat gives them.
  std::vector<std::vector<int>> facet_polygons;
  std::vector<double> facet_areas;
  std::vector<char> facet_counted;  // 1 for the planes counted in facet_count (area on vertices_exact above the
                                    // facet threshold), whose barycentres the cloud lists
  std::vector<std::array<double, 3>> facet_barycentres;
  int facet_count = 0;  // num_piani_global: planes whose area exceeds the facet threshold (F of the Euler check)
  double height = 0.0;  // altezza: largest vertex height over the base plane's parallel through the origin
  int highest_vertex = 0;  // numero_vertice: label (1-based) of that vertex, 0 without a base
};

}  // namespace tavex
