#include <algorithm>
#include <string>
#include <vector>

#include "linalg/linalg.hpp"
#include "textio/fixed_format.hpp"
#include "textio/free_format.hpp"
#include "textio/free_reader.hpp"
#include "topology/topology.hpp"

namespace tavex {

namespace {


const char* const kVertices = "out.vertices.dat";

void write_lengths_header(OutFile& out) {
  free_line(out, "# This list the length of the edges with extremal vertices the ones with labels P1 and P2");
  free_line(out, "# It also lists the number of facets that create the edges along with the facets' labels");
  free_line(out, "# Line 2 of each entry reports the cartesian coordinates of the direction of the edges");
  free_line(out, "#       P1         P2       Length          Facets                Labels_common_facets  || Direction");
}

// The plane labels of one vertex line, after its count. A label must name a plane
// and appear once: the pair test relies on both.
void take_labels(FreeReader& r, int quanti, int M, int* slots) {
  for (int k = 0; k < quanti; ++k) {
    int label = 0;
    if (!r.take(FreeReader::integer(label, "a plane label"))) return;
    if (label < 1 || label > M)
      r.fail("expected a plane label from 1 to " + std::to_string(M) + ", found " + std::to_string(label));
    if (std::find(slots, slots + k, label) != slots + k)
      r.fail("plane label " + std::to_string(label) + " listed twice");
    slots[k] = label;
  }
}

// Line i after the header is vertex i, whatever label it carries.
void load_vertices(Variables& v, int V, int P) {
  FreeReader r(v.path(kVertices), kVertices);
  r.read({});
  const int M = static_cast<int>(v.normali.rows());
  for (int i = 1; i <= V; ++i) {
    int* slots = v.facets_vertex.row(static_cast<size_t>(i));
    std::fill(slots, slots + P, 0);
    double* xyz = v.vertici.row(static_cast<size_t>(i));
    int label = 0;
    char marker = ' ';
    int quanti = 0;
    r.begin("an integer for the vertex label");
    const bool complete = r.take(FreeReader::integer(label, "the vertex label")) &&
                          r.take(FreeReader::real(xyz[0], "x")) && r.take(FreeReader::real(xyz[1], "y")) &&
                          r.take(FreeReader::real(xyz[2], "z")) && r.take(FreeReader::letter(marker, "the marker")) &&
                          r.take(FreeReader::integer(quanti, "the plane count"));
    if (complete) {
      if (quanti < 0 || quanti > P)
        r.fail("expected a plane count from 0 to " + std::to_string(P) + ", found " + std::to_string(quanti));
      take_labels(r, quanti, M, slots);
    }
    r.end();
  }
}

struct EdgeFiles {
  OutFile gnuplot;
  OutFile bound;
  OutFile lengths;
};

// The planes a pair shares, in the order of the first vertex's row; zero slots never match.
int shared_planes(const int* row1, const int* row2, int P, int* common) {
  int n = 0;
  for (int f1 = 0; f1 < P; ++f1) {
    const int label = row1[f1];
    if (label == 0) continue;
    for (int f2 = 0; f2 < P; ++f2) {
      if (row2[f2] == label) common[n++] = label;
    }
  }
  return n;
}

void write_edge(const Variables& v, EdgeFiles& f, int p1, int p2, int n, const int* common, int P) {
  static const Format length_head("(2i10,f20.10,a,i5,a)");
  const double* a = v.vertici.row(static_cast<size_t>(p1));
  const double* b = v.vertici.row(static_cast<size_t>(p2));
  const size_t slots = static_cast<size_t>(P);

  free_items(f.gnuplot, a[0], a[1], a[2], " # ", p1);
  free_ints_end(f.gnuplot, common, slots);
  free_items(f.gnuplot, b[0], b[1], b[2], " # ", p2);
  free_ints_end(f.gnuplot, common, slots);
  free_line(f.gnuplot);
  free_line(f.gnuplot);

  double length = 0.0;
  module_diff_vect(a, b, length);
  length_head.write(f.lengths, {p1, p2, length, "         x   ", n, "   ==   "}, false);
  free_ints_end(f.lengths, common, static_cast<size_t>(n));

  int direction[3];
  prod_vettore_int(v.normali.row(static_cast<size_t>(common[0])), v.normali.row(static_cast<size_t>(common[1])),
                   direction);
  free_line(f.lengths, "                         #   ", direction[0], direction[1], direction[2], " === Direction");

  free_line(f.bound, p1, p2);
}

}  // namespace

void determine_edges(Variables& v, int V, int P) {
  EdgeFiles f{OutFile::open(v.path("out.gnuplot.xyz")), OutFile::open(v.path("out.bound-vertices.dat")),
              OutFile::open(v.path("out.edges_length.dat"))};
  write_lengths_header(f.lengths);
  std::vector<int> common(static_cast<size_t>(std::max(P, 0)));

  load_vertices(v, V, P);

  int edges = 0;
  for (int p1 = 1; p1 <= V; ++p1) {
    const int* row1 = v.facets_vertex.row(static_cast<size_t>(p1));
    for (int p2 = p1 + 1; p2 <= V; ++p2) {
      const int n = shared_planes(row1, v.facets_vertex.row(static_cast<size_t>(p2)), P, common.data());
      if (n < 2) continue;
      std::fill(common.begin() + n, common.end(), 0);
      write_edge(v, f, p1, p2, n, common.data(), P);
      ++edges;
    }
  }

  f.gnuplot.close();
  free_line(v.console, " >>>>> out.gnuplot.xyz :: for gnuplot of the solid");
  f.lengths.close();
  free_line(v.console,
            " >>>>> out.edges_length.dat :: I know the points extrema of the edges and Tell the edge length {", edges,
            " edges}");
  f.bound.close();
  free_line(v.console, " >>>>> out.bound-vertices.dat :: Just list of labels of vertices bounded by edges");
  v.num_tot_edges_global = edges;
}

}  // namespace tavex
