// The solid as a point cloud for meshing: vertices, equally spaced points along
// every edge, facet barycentres; then the copy ordinato.txt.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "export/export.hpp"
#include "textio/errors.hpp"
#include "textio/fixed_format.hpp"
#include "textio/free_format.hpp"
#include "textio/free_reader.hpp"
#include "textio/safe_files.hpp"

namespace tavex {

namespace {

const char* const kCloud = "out.solid_by_points.xyz";
const char* const kCopy = "ordinato.txt";
const char* const kEdges = "out.bound-vertices.dat";
const char* const kBarycentres = "out.coordinates-baricenter-facets.xyz";

const Format& point_format() {
  static const Format f("(3f20.10)");
  return f;
}

void put_point(OutFile& o, double x, double y, double z) { point_format().write(o, {x, y, z}); }

struct Edge {
  int p1;
  int p2;
};

// The E edges, one pair of vertex labels per line. A label outside 1..V would
// index past the vertex table, so it counts as a bad number in the file.
std::vector<Edge> read_edges(const Variables& v) {
  const int E = v.num_tot_edges_global;
  const int V = v.num_vertici_global;
  std::vector<Edge> labvecbound(static_cast<size_t>(E > 0 ? E : 0));
  FreeReader in(v.path(kEdges), kEdges);
  for (Edge& e : labvecbound) {
    in.read({FreeReader::integer(e.p1, "p1"), FreeReader::integer(e.p2, "p2")});
    if (e.p1 < 1 || e.p1 > V || e.p2 < 1 || e.p2 > V)
      in.fail("vertex label out of 1.." + std::to_string(V) + ": " + std::to_string(e.p1) + " " +
              std::to_string(e.p2));
  }
  return labvecbound;
}

void write_vertices(const Variables& v, OutFile& o) {
  for (int k = 1; k <= v.num_vertici_global; ++k) {
    const double* x = v.vertici.row(static_cast<size_t>(k));
    put_point(o, x[0], x[1], x[2]);
  }
}

// The n - 1 interior division points of every edge, from p1 towards p2.
void write_edge_points(const Variables& v, const std::vector<Edge>& edges, int n, OutFile& o) {
  const double dn = n;
  for (const Edge& e : edges) {
    const double* a = v.vertici.row(static_cast<size_t>(e.p1));
    const double* b = v.vertici.row(static_cast<size_t>(e.p2));
    const double diff[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    for (int j = 1; j < n; ++j) {
      const double dj = j;
      put_point(o, a[0] + (diff[0] * dj) / dn, a[1] + (diff[1] * dj) / dn, a[2] + (diff[2] * dj) / dn);
    }
  }
}

void copy_barycentres(const Variables& v, OutFile& o) {
  FreeReader in(v.path(kBarycentres), kBarycentres);
  for (int f = 1; f <= v.num_piani_global; ++f) {
    double x = 0.0, y = 0.0, z = 0.0;
    in.read({FreeReader::real(x, "x"), FreeReader::real(y, "y"), FreeReader::real(z, "z")});
    put_point(o, x, y, z);
  }
}

void copy_cloud(const Variables& v) { copy_result(v.path(kCloud), v.path(kCopy)); }

}  // namespace

void solid_by_points(Variables& v, int n) {
  OutFile o = OutFile::open(v.path(kCloud));
  const std::vector<Edge> edges = read_edges(v);
  write_vertices(v, o);
  write_edge_points(v, edges, n, o);
  copy_barycentres(v, o);
  o.close();
  free_line(v.console,
            " >>>>> out.solid_by_points.xyz  == ordinato.txt :: solid by several points (for COMSOL -> mesh -> "
            "import in COMSOL)");
  free_line(v.console);
  copy_cloud(v);
}

}  // namespace tavex
