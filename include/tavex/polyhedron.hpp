#pragma once
// The polyhedron: the vertices the search found, merged; its edges; the facet of every plane. One topology feeds
// every measure, the legacy files and every export.
#include <array>
#include <span>
#include <vector>

#include "tavex/planes.hpp"
#include "tavex/search.hpp"
#include "tavex/vec3.hpp"

namespace tavex {

// Lists of indices, one after the other in one array: list k is (*this)[k], a span. Read as a vector of vectors
// is (size, [], range for), without an allocation per list.
class IndexLists {
 public:
  size_t size() const { return start_.size() - 1; }
  bool empty() const { return size() == 0; }
  std::span<const int> operator[](size_t k) const {
    return {values_.data() + start_[k], start_[k + 1] - start_[k]};
  }
  // Appends a list.
  void push_back(std::span<const int> list) {
    values_.insert(values_.end(), list.begin(), list.end());
    start_.push_back(values_.size());
  }
  void reserve(size_t lists, size_t values) {
    start_.reserve(lists + 1);
    values_.reserve(values);
  }
  struct iterator {
    const IndexLists* lists;
    size_t k;
    std::span<const int> operator*() const { return (*lists)[k]; }
    iterator& operator++() {
      ++k;
      return *this;
    }
    bool operator==(const iterator& o) const { return k == o.k; }
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size()}; }

 private:
  std::vector<size_t> start_{0};
  std::vector<int> values_;
};

// The facet a plane carries, as vertex orders.
struct Facet {
  // The 0-based vertices that lie on the plane, ascending.
  std::vector<int> vertices;
  // The facet's polygon: 0-based vertex indices, counter-clockwise seen from outside (around the plane's outward
  // normal), not closed. Empty when the plane carries no facet: fewer than three distinct vertices lie on it (it
  // misses the solid, touches it in a point or an edge, or repeats an earlier plane).
  std::vector<int> polygon;
  // The plane's vertices in the order of the legacy walk (from the lowest label, each next vertex the first one in
  // edge order that an edge leads to on the plane, never straight back): nv + 1 slots of 1-based vertex labels for
  // the nv vertices on the plane, 0 in a slot the walk did not reach, and the slot after the last vertex placed
  // repeating the first. Empty when no vertex lies on the plane.
  std::vector<int> walk;
  int walk_found = 0;  // the vertices the walk placed (the slots before the repeated first)
};

struct Polyhedron {
  // V vertices in the order of the legacy vertex list: the first meeting point of each group of inside points
  // closer than the merge distance to it, at full precision (unit of length).
  std::vector<Vec3> vertices;
  // The same vertices as the legacy files print them (5 decimals): the legacy measures are computed from these.
  std::vector<Vec3> printed_vertices;
  // Per vertex, the 0-based planes through it (copies left out), in the order first met.
  IndexLists vertex_planes;
  // E edges: 0-based vertex pairs (first < second) that share at least two planes, sorted.
  std::vector<std::array<int, 2>> edges;
  // Per edge, the 1-based labels of the planes its two vertices share, in the order of the first vertex's list.
  IndexLists edge_planes;
  // Per plane (M), its facet.
  std::vector<Facet> facets;
  // F: the planes that carry a facet.
  int facet_count = 0;
  // Every polygon side is shared by two facets in opposite directions, every vertex lies on a facet and
  // F - E + V = 2.
  bool closed = false;
};

// Merges the inside records (in search order) into vertices and builds the topology: a record closer than the
// merge distance (planes.tol) to an earlier unmerged record joins that record's vertex, which takes the first
// record's point and the planes of all (copies left out, in the order first met); edges are the vertex pairs that
// share two planes; the facet of a plane is its vertices when at least three of them are distinct (by the merge
// distance), ordered counter-clockwise from outside (the walk's cycle when it closes over every vertex, else by
// angle about their mean).
Polyhedron build_polyhedron(const Planes& planes, const std::vector<VertexRecord>& records);

// Whether the facets' polygons close a surface of genus 0: every side is run once each way (so every edge is shared
// by exactly two facets, in opposite directions), the sides are exactly p.edges, every vertex lies on a facet and
// F - E + V = 2 (F = p.facet_count). Polyhedron::closed is this; it holds for non-convex surfaces as well.
bool is_closed(const Polyhedron& p);

// The outward unit normal of a plane: unit for an 'S' plane, -unit for a 'B' plane.
inline Vec3 outward_normal(const Plane& plane) { return plane.type == 'B' ? scale(plane.unit, -1.0) : plane.unit; }

// x rounded to `decimals` decimals as a fixed-format field prints it (half to even on the exact binary value),
// read back. Non-finite values are returned as they are.
double printed_value(double x, int decimals);

// The decimals the legacy vertex list keeps (f13.5).
inline constexpr int kVertexDecimals = 5;

// The j-th of the n - 1 equally spaced interior points of edge e (0-based), from its first vertex towards its
// second, on the printed vertices: a + (b - a) j / n (the legacy point cloud).
inline Vec3 edge_point(const Polyhedron& p, size_t e, int j, int n) {
  const Vec3& a = p.printed_vertices[static_cast<size_t>(p.edges[e][0])];
  const Vec3& b = p.printed_vertices[static_cast<size_t>(p.edges[e][1])];
  const double dj = j, dn = n;
  return {a[0] + ((b[0] - a[0]) * dj) / dn, a[1] + ((b[1] - a[1]) * dj) / dn, a[2] + ((b[2] - a[2]) * dj) / dn};
}

}  // namespace tavex
