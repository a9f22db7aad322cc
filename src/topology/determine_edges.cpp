/*
 * Derives the edges of the solid from the plane list of each vertex. The vertices are first
 * grouped by plane, then each one is compared with the later vertices of its own groups, and a
 * pair with two or more common planes is written to three files and stored in solid.edges. The
 * vertices and their plane lists must therefore be filled beforehand, one list per vertex. Indices
 * are 0-based inside solid, while the labels in the files and in the common buffer are 1-based.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "linalg/linalg.hpp"
#include "textio/fixed_format.hpp"
#include "textio/free_format.hpp"
#include "topology/topology.hpp"

namespace tavex {

namespace {


void write_lengths_header(OutFile& out) {
  free_line(out, "# This list the length of the edges with extremal vertices the ones with labels P1 and P2");
  free_line(out, "# It also lists the number of facets that create the edges along with the facets' labels");
  free_line(out, "# Line 2 of each entry reports the cartesian coordinates of the direction of the edges");
  free_line(out, "#       P1         P2       Length          Facets                Labels_common_facets  || Direction");
}

struct EdgeFiles {
  OutFile gnuplot;
  OutFile bound;
  OutFile lengths;
};

// The planes (labels) a pair shares, in the order of the first vertex's list.
int shared_planes(const std::vector<int>& row1, const std::vector<int>& row2, int* common) {
  // Rows {0, 4, 7} and {7, 2, 4} give labels 5, 8 and return 2. Rows without repeated planes keep
  // the count within the P slots of the buffer.
  int n = 0;
  for (int q1 : row1) {
    for (int q2 : row2) {
      if (q2 == q1) common[n++] = q1 + 1;
    }
  }
  return n;
}

void write_edge(const Planes& planes, const Solid& solid, EdgeFiles& f, int p1, int p2, int n, const int* common,
                int P) {
  static const Format length_head("(2i10,f20.10,a,i5,a)");
  const double* a = solid.vertices[static_cast<size_t>(p1 - 1)].data();
  const double* b = solid.vertices[static_cast<size_t>(p2 - 1)].data();
  const size_t slots = static_cast<size_t>(P);

  free_items(f.gnuplot, a[0], a[1], a[2], " # ", p1);
  // All P slots are written, zeros included, so every row has the same number of columns.
  free_ints_end(f.gnuplot, common, slots);
  free_items(f.gnuplot, b[0], b[1], b[2], " # ", p2);
  free_ints_end(f.gnuplot, common, slots);
  free_line(f.gnuplot);
  free_line(f.gnuplot);

  double length = 0.0;
  module_diff_vect(a, b, length);
  // The false leaves the line open for the labels that follow.
  length_head.write(f.lengths, {p1, p2, length, "         x   ", n, "   ==   "}, false);
  free_ints_end(f.lengths, common, static_cast<size_t>(n));

  int direction[3];
  // Reads two labels, so the caller must have rejected pairs with n below 2.
  prod_vettore_int(planes.planes[static_cast<size_t>(common[0] - 1)].hkl.data(),
                   planes.planes[static_cast<size_t>(common[1] - 1)].hkl.data(), direction);
  free_line(f.lengths, "                         #   ", direction[0], direction[1], direction[2], " === Direction");

  free_line(f.bound, p1, p2);
}

}  // namespace

int plane_slots(const Solid& solid) {
  size_t P = 3;
  for (const std::vector<int>& q : solid.vertex_planes) P = std::max(P, q.size());
  return static_cast<int>(P);
}

void determine_edges(const Planes& planes, const OutputDir& dir, OutFile& console, Solid& solid) {
  EdgeFiles f{dir.open("out.gnuplot.xyz"), dir.open("out.bound-vertices.dat"), dir.open("out.edges_length.dat")};
  write_lengths_header(f.lengths);
  const int P = plane_slots(solid);
  const int V = static_cast<int>(solid.vertices.size());
  std::vector<int> common(static_cast<size_t>(P));

  // Only vertices that share a plane can share two: each vertex is paired with the later vertices of its
  // planes, in label order, instead of with every later vertex.
  int labels = 0;
  for (const std::vector<int>& q : solid.vertex_planes)
    for (int s : q) labels = std::max(labels, s + 1);
  std::vector<std::vector<int>> on_plane(static_cast<size_t>(labels));
  // Ascending p leaves each plane's list in label order.
  for (int p = 1; p <= V; ++p)
    for (int s : solid.vertex_planes[static_cast<size_t>(p - 1)])
      if (s >= 0) on_plane[static_cast<size_t>(s)].push_back(p);
  std::vector<int> later;

  solid.edges.clear();
  for (int p1 = 1; p1 <= V; ++p1) {
    const std::vector<int>& row1 = solid.vertex_planes[static_cast<size_t>(p1 - 1)];
    later.clear();
    for (int s : row1)
      if (s >= 0)
        for (int p2 : on_plane[static_cast<size_t>(s)])
          if (p2 > p1) later.push_back(p2);
    // A vertex sharing two planes with p1 is collected twice; without this its edge would be
    // written twice. Sorting puts the repeats side by side for unique and fixes the edge order.
    std::sort(later.begin(), later.end());
    later.erase(std::unique(later.begin(), later.end()), later.end());
    for (int p2 : later) {
      const int n = shared_planes(row1, solid.vertex_planes[static_cast<size_t>(p2 - 1)], common.data());
      if (n < 2) continue;
      // Clears labels left by the previous pair: with P = 5 and n = 2, slots 3 to 5 become 0.
      std::fill(common.begin() + n, common.end(), 0);
      write_edge(planes, solid, f, p1, p2, n, common.data(), P);
      solid.edges.push_back({p1 - 1, p2 - 1});
    }
  }
  const size_t edges = solid.edges.size();

  f.gnuplot.close();
  free_line(console, " >>>>> out.gnuplot.xyz :: for gnuplot of the solid");
  f.lengths.close();
  free_line(console,
            " >>>>> out.edges_length.dat :: I know the points extrema of the edges and Tell the edge length {", edges,
            " edges}");
  f.bound.close();
  free_line(console, " >>>>> out.bound-vertices.dat :: Just list of labels of vertices bounded by edges");
}

}  // namespace tavex
