// The edges: for gnuplot, with their lengths and directions, and as vertex pairs.
#include <algorithm>
#include <vector>

#include "io/fixed_format.hpp"
#include "io/free_format.hpp"
#include "legacy/legacy.hpp"

namespace tavex {

namespace {

// P: the width of the plane columns of out.gnuplot.xyz, the longest vertex plane list and at least 3.
size_t plane_slots(const Polyhedron& p) {
  size_t P = 3;
  for (const std::span<const int> q : p.vertex_planes) P = std::max(P, q.size());
  return P;
}

}  // namespace

void write_edge_files(const Planes&, const Polyhedron& p, const LegacyMeasures& m, const OutputDir& dir,
                      OutFile& console) {
  OutFile gnuplot = dir.open("out.gnuplot.xyz");
  OutFile bound = dir.open("out.bound-vertices.dat");
  OutFile lengths = dir.open("out.edges_length.dat");
  free_line(lengths, "# This list the length of the edges with extremal vertices the ones with labels P1 and P2");
  free_line(lengths, "# It also lists the number of facets that create the edges along with the facets' labels");
  free_line(lengths, "# Line 2 of each entry reports the cartesian coordinates of the direction of the edges");
  free_line(lengths, "#       P1         P2       Length          Facets                Labels_common_facets  || Direction");
  static const Format length_head("(2i10,f20.10,a,i5,a)");
  const size_t P = plane_slots(p);
  std::vector<int> common(P);
  for (size_t e = 0; e < p.edges.size(); ++e) {
    const int p1 = p.edges[e][0] + 1, p2 = p.edges[e][1] + 1;
    const Vec3& a = p.printed_vertices[static_cast<size_t>(p1 - 1)];
    const Vec3& b = p.printed_vertices[static_cast<size_t>(p2 - 1)];
    const std::span<const int> shared = p.edge_planes[e];
    std::fill(common.begin(), common.end(), 0);
    std::copy(shared.begin(), shared.end(), common.begin());

    free_items(gnuplot, a[0], a[1], a[2], " # ", p1);
    free_ints_end(gnuplot, common.data(), P);
    free_items(gnuplot, b[0], b[1], b[2], " # ", p2);
    free_ints_end(gnuplot, common.data(), P);
    free_line(gnuplot);
    free_line(gnuplot);

    const int n = static_cast<int>(shared.size());
    length_head.write(lengths, {p1, p2, m.edge_lengths[e], "         x   ", n, "   ==   "}, false);
    free_ints_end(lengths, shared.data(), shared.size());
    const Hkl& d = m.edge_directions[e];
    free_line(lengths, "                         #   ", d[0], d[1], d[2], " === Direction");

    free_line(bound, p1, p2);
  }
  const size_t edges = p.edges.size();
  gnuplot.close();
  free_line(console, " >>>>> out.gnuplot.xyz :: for gnuplot of the solid");
  lengths.close();
  free_line(console,
            " >>>>> out.edges_length.dat :: I know the points extrema of the edges and Tell the edge length {", edges,
            " edges}");
  bound.close();
  free_line(console, " >>>>> out.bound-vertices.dat :: Just list of labels of vertices bounded by edges");
}

}  // namespace tavex
