#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "textio/errors.hpp"
#include "textio/fixed_format.hpp"
#include "textio/free_format.hpp"
#include "textio/free_reader.hpp"
#include "topology/topology.hpp"

namespace tavex {

namespace {


const char* const kBound = "out.bound-vertices.dat";
const char* const kValore = "temp.valore.txt";
const char* const kVertexList = "temp.areas.vertexrandom";
constexpr double kFacetArea = 1e-6;

// The number of newline characters, which is what `wc -l` reports.
long long count_newlines(const std::filesystem::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw FileError(std::string(kBound) + ": cannot open for reading: " + std::strerror(errno));
  std::vector<char> buf(size_t{1} << 16);
  long long lines = 0;
  size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
    for (size_t i = 0; i < n; ++i) lines += buf[i] == '\n';
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) throw FileError(std::string(kBound) + ": read failed");
  return lines;
}

// temp.valore.txt gets what "wc -l out.bound-vertices.dat" would print, without a
// shell; the edge count is then taken from it. Opened first, as the redirection would be.
int edge_count(const Variables& v) {
  OutFile valore = OutFile::open(v.path(kValore));
  put_int(valore, count_newlines(v.path(kBound)));
  valore.put(' ');
  valore.put(kBound);
  valore.put('\n');
  valore.close();

  FreeReader r(v.path(kValore), kValore);
  int E = 0;
  r.read({FreeReader::integer(E, "the number of edges")});
  return E;
}

// E pairs of vertex indices; each must index a row of vertici.
std::vector<int> read_edges(const Variables& v, int E, int V) {
  FreeReader r(v.path(kBound), kBound);
  std::vector<int> ends(2 * static_cast<size_t>(E > 0 ? E : 0), 0);
  for (size_t j = 0; j < ends.size(); j += 2) {
    r.read({FreeReader::integer(ends[j], "p1"), FreeReader::integer(ends[j + 1], "p2")});
    for (int end : {ends[j], ends[j + 1]}) {
      if (end < 1 || end > V)
        r.fail("expected a vertex index from 1 to " + std::to_string(V) + ", found " + std::to_string(end));
    }
  }
  return ends;
}

OutFile open_with_header(const Variables& v, const char* name, const char* header) {
  OutFile out = OutFile::open(v.path(name));
  free_line(out, header);
  return out;
}

void write_areas_header(OutFile& out) {
  free_line(out, "#      FACETS of the Solid   ");
  free_line(out,
            "# label_facet        Normal_FACET             AREA                     xyz_baricenter               x "
            "num_vertices       w_facet      type_facet   ||# vertices_label ");
  free_line(out);
}

// The vertices on the plane, ascending; the scratch file gets them only when there are any.
void collect_vertices(const Variables& v, int iplane, int V, int P, std::vector<int>& in_facet) {
  in_facet.clear();
  for (int k = 1; k <= V; ++k) {
    const int* slots = v.facets_vertex.row(static_cast<size_t>(k));
    for (int s = 0; s < P; ++s) {
      if (slots[s] == iplane) in_facet.push_back(k);
    }
  }
  if (in_facet.empty()) {
    OutFile::open(v.path(kVertexList), OutFile::Mode::keep).close();
    return;
  }
  OutFile list = OutFile::open(v.path(kVertexList));
  for (int k : in_facet) free_line(list, k);
  list.close();
}

// The first edge in file order that leads from `valore` to a vertex on the plane,
// other than straight back to `back` (0: no back-step check); 0 when none does.
int next_vertex(const std::vector<int>& ends, const std::vector<char>& on_plane, int valore, int back) {
  for (size_t j = 0; j < ends.size(); j += 2) {
    const int e1 = ends[j];
    const int e2 = ends[j + 1];
    if (e1 == valore) {
      if (back != 0 && e2 == back) continue;  // the whole edge is abandoned
      if (on_plane[static_cast<size_t>(e2)]) return e2;
    }
    if (e2 == valore) {
      if (back != 0 && e1 == back) continue;
      if (on_plane[static_cast<size_t>(e1)]) return e1;
    }
  }
  return 0;
}

// Orders the plane's vertices by walking along the edges from the lowest one.
// sorted[0..nv] are slots 1..nv+1; returns `found`. An unclosed chain leaves
// zeros after its end; the slot after the last vertex placed repeats the first.
int walk_polygon(const std::vector<int>& in_facet, const std::vector<int>& ends, const std::vector<char>& on_plane,
                 std::vector<int>& sorted) {
  const int nv = static_cast<int>(in_facet.size());
  sorted.assign(static_cast<size_t>(nv) + 1, 0);
  sorted[0] = in_facet[0];
  int found = 1;
  for (int ii = 2; ii <= nv; ++ii) {
    const int valore = sorted[static_cast<size_t>(ii - 2)];
    const int back = ii >= 3 ? sorted[static_cast<size_t>(ii - 3)] : 0;
    const int next = next_vertex(ends, on_plane, valore, back);
    if (next != 0) {
      sorted[static_cast<size_t>(ii - 1)] = next;
      ++found;
    }
  }
  sorted[static_cast<size_t>(found)] = sorted[0];
  return found;
}

// The fan of triangles from the barycentre over the polygon's sides.
double fan_area(const Variables& v, const std::vector<int>& sorted, int found, const double bar[3]) {
  double area = 0.0;
  for (int k = 0; k < found; ++k) {
    area += area_triangle(v.vertici.row(static_cast<size_t>(sorted[static_cast<size_t>(k)])),
                          v.vertici.row(static_cast<size_t>(sorted[static_cast<size_t>(k) + 1])), bar);
  }
  return area;
}

std::string_view type_of(const Variables& v, int iplane) {
  return std::string_view(&v.type_surf(static_cast<size_t>(iplane)), 1);
}

void write_facet_entry(const Variables& v, OutFile& out, int iplane, double area, const double bar[3],
                       const std::vector<int>& sorted, int nv) {
  static const Format entry("(i10,2x,3i7,4x,f20.10,10x,3f10.5,10x,' x ',i4,3x,f15.5,3x,a4)");
  const int* n = v.normali.row(static_cast<size_t>(iplane));
  entry.write(out, {iplane, n[0], n[1], n[2], area, bar[0], bar[1], bar[2], nv, v.esup(static_cast<size_t>(iplane)),
                    type_of(v, iplane)});
  free_items(out, "     # ");
  free_ints_end(out, sorted.data(), static_cast<size_t>(nv));
}

void write_no_facet_entry(const Variables& v, OutFile& out, int iplane) {
  static const Format entry("(i10,2x,3i7,4x,f20.10,10x,a,10x,' x ',i4,3x,f15.5,3x,a4)");
  const int* n = v.normali.row(static_cast<size_t>(iplane));
  entry.write(out, {iplane, n[0], n[1], n[2], 0.0, "NaN  NaN  NaN", 0, v.esup(static_cast<size_t>(iplane)),
                    type_of(v, iplane)});
  free_line(out, "     #  -1000");
}

}  // namespace

void areas_compute(Variables& v, int V, int M, int P) {
  free_line(v.console);
  v.area_base = 0.0;
  v.area_facet.reserve_rows(static_cast<size_t>(M > 0 ? M : 0));
  OutFile areas = OutFile::open(v.path("out.AREAS.dat"));
  write_areas_header(areas);
  OutFile centres = OutFile::open(v.path("out.coordinates-baricenter-facets.xyz"));

  const std::vector<int> ends = read_edges(v, edge_count(v), V);

  OutFile triangulation =
      open_with_header(v, "out.gnuplot-triangulation-facets.xyz",
                       "# File for gnuplot to show baricenter of facets and triangulation for computation of area");
  OutFile colored = open_with_header(v, "out.colored-surfaces.xyz",
                                     "# File for gnuplot to show facets coloured according to the facet label");

  std::vector<int> in_facet;
  std::vector<int> sorted;
  in_facet.reserve(static_cast<size_t>(V) * static_cast<size_t>(P > 0 ? P : 0));
  sorted.reserve(in_facet.capacity() + 1);
  std::vector<char> on_plane(static_cast<size_t>(V) + 1, 0);

  for (int iplane = 1; iplane <= M; ++iplane) {
    collect_vertices(v, iplane, V, P, in_facet);
    const int nv = static_cast<int>(in_facet.size());
    if (nv == 0) {
      write_no_facet_entry(v, areas, iplane);
      v.area_facet(static_cast<size_t>(iplane)) = 0.0;
      continue;
    }
    for (int k : in_facet) on_plane[static_cast<size_t>(k)] = 1;
    const int found = walk_polygon(in_facet, ends, on_plane, sorted);
    for (int k : in_facet) on_plane[static_cast<size_t>(k)] = 0;

    double bar[3];
    baricenter_compute(v, iplane, nv, sorted.data(), bar, triangulation, colored);
    const double area = fan_area(v, sorted, found, bar);
    v.area_facet(static_cast<size_t>(iplane)) = area;
    if (area > kFacetArea) {
      ++v.num_piani_global;
      free_line(centres, bar[0], bar[1], bar[2]);
    }
    if (iplane == v.label_base) v.area_base = area;
    write_facet_entry(v, areas, iplane, area, bar, sorted, nv);
  }

  triangulation.close();
  colored.close();
  areas.close();
  centres.close();
  static const Format summary("(a,i5,a,i5,a)");
  free_line(v.console, " >>>>> out.coordinates-baricenter-facets.xyz  :: for file solid-by-points.xyz");
  free_line(v.console,
            " >>>>> out.gnuplot-triangulation-facets.xyz  :: for gnuplot = bound baricenter of facets with vertices");
  summary.write(v.console, {" >>>>> out.AREAS.dat  :: Given the label of facet ==> Area + Baricenter + esup + type + "
                            "bounding vertices label  {",
                            M, " // ", v.num_piani_global, " = Inside // Actual Facets}"});
  free_line(v.console);
}

}  // namespace tavex
