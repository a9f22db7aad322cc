#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "textio/fixed_format.hpp"
#include "textio/free_format.hpp"
#include "model/tolerances.hpp"
#include "topology/topology.hpp"

namespace tavex {

namespace {


const char* const kBound = "out.bound-vertices.dat";
const char* const kValore = "temp.valore.txt";
const char* const kVertexList = "temp.areas.vertexrandom";

// temp.valore.txt gets what "wc -l out.bound-vertices.dat" would print: the file
// has one line per edge.
void write_edge_count(const OutputDir& dir, size_t E) {
  OutFile valore = dir.open(kValore);
  put_int(valore, E);
  valore.put(' ');
  valore.put(kBound);
  valore.put('\n');
  valore.close();
}

OutFile open_with_header(const OutputDir& dir, const char* name, const char* header) {
  OutFile out = dir.open(name);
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
void collect_vertices(const Solid& solid, const OutputDir& dir, int iplane, std::vector<int>& in_facet) {
  in_facet.clear();
  const int q = iplane - 1;
  for (size_t k = 0; k < solid.vertex_planes.size(); ++k) {
    for (int s : solid.vertex_planes[k]) {
      if (s == q) in_facet.push_back(static_cast<int>(k) + 1);
    }
  }
  if (in_facet.empty()) {
    dir.open(kVertexList, OutFile::Mode::keep).close();
    return;
  }
  OutFile list = dir.open(kVertexList);
  for (int k : in_facet) free_line(list, k);
  list.close();
}

// The first edge in file order that leads from `valore` to a vertex on the plane,
// other than straight back to `back` (0: no back-step check); 0 when none does.
// Vertices here are labels (1-based).
int next_vertex(const std::vector<std::array<int, 2>>& ends, const std::vector<char>& on_plane, int valore,
                int back) {
  for (const std::array<int, 2>& e : ends) {
    const int e1 = e[0] + 1;
    const int e2 = e[1] + 1;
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
int walk_polygon(const std::vector<int>& in_facet, const std::vector<std::array<int, 2>>& ends,
                 const std::vector<char>& on_plane,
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

// The fan of triangles from the barycentre over the polygon's sides, on the given vertices (the printed ones
// or those as computed).
double fan_area(const std::vector<std::array<double, 3>>& vertices, const std::vector<int>& sorted, int found,
                const double bar[3]) {
  double area = 0.0;
  for (int k = 0; k < found; ++k) {
    area += area_triangle(vertices[static_cast<size_t>(sorted[static_cast<size_t>(k)] - 1)].data(),
                          vertices[static_cast<size_t>(sorted[static_cast<size_t>(k) + 1] - 1)].data(), bar);
  }
  return area;
}

// The fan area on the vertices as computed rather than as printed: whether the plane counts as a facet must not
// depend on how many digits the 5-decimal vertices keep of a small solid.
double exact_fan_area(const Solid& solid, const std::vector<int>& sorted, int found) {
  double bar[3] = {0.0, 0.0, 0.0};
  for (int k = 0; k < found; ++k) {
    const std::array<double, 3>& x = solid.vertices_exact[static_cast<size_t>(sorted[static_cast<size_t>(k)] - 1)];
    for (int c = 0; c < 3; ++c) bar[c] += x[c];
  }
  for (int c = 0; c < 3; ++c) bar[c] = bar[c] / found;
  return fan_area(solid.vertices_exact, sorted, found, bar);
}

std::string_view type_of(const Plane& p) { return std::string_view(&p.type, 1); }

void write_facet_entry(const Plane& p, OutFile& out, int iplane, double area, const double bar[3],
                       const std::vector<int>& sorted, int nv) {
  static const Format entry("(i10,2x,3i7,4x,f20.10,10x,3f10.5,10x,' x ',i4,3x,f15.5,3x,a4)");
  const std::array<int, 3>& n = p.hkl;
  entry.write(out, {iplane, n[0], n[1], n[2], area, bar[0], bar[1], bar[2], nv, p.w, type_of(p)});
  free_items(out, "     # ");
  free_ints_end(out, sorted.data(), static_cast<size_t>(nv));
}

void write_no_facet_entry(const Plane& p, OutFile& out, int iplane) {
  static const Format entry("(i10,2x,3i7,4x,f20.10,10x,a,10x,' x ',i4,3x,f15.5,3x,a4)");
  const std::array<int, 3>& n = p.hkl;
  entry.write(out, {iplane, n[0], n[1], n[2], 0.0, "NaN  NaN  NaN", 0, p.w, type_of(p)});
  free_line(out, "     #  -1000");
}

}  // namespace

void areas_compute(const Planes& planes, const OutputDir& dir, OutFile& console, Solid& solid) {
  const int M = static_cast<int>(planes.planes.size());
  const int V = static_cast<int>(solid.vertices.size());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  free_line(console);
  solid.facet_polygons.assign(static_cast<size_t>(M), {});
  solid.facet_areas.assign(static_cast<size_t>(M), 0.0);
  solid.facet_counted.assign(static_cast<size_t>(M), 0);
  solid.facet_barycentres.assign(static_cast<size_t>(M), {nan, nan, nan});
  solid.facet_count = 0;
  OutFile areas = dir.open("out.AREAS.dat");
  write_areas_header(areas);
  OutFile centres = dir.open("out.coordinates-baricenter-facets.xyz");
  write_edge_count(dir, solid.edges.size());
  const std::vector<std::array<int, 2>>& ends = solid.edges;

  OutFile triangulation =
      open_with_header(dir, "out.gnuplot-triangulation-facets.xyz",
                       "# File for gnuplot to show baricenter of facets and triangulation for computation of area");
  OutFile colored = open_with_header(dir, "out.colored-surfaces.xyz",
                                     "# File for gnuplot to show facets coloured according to the facet label");

  std::vector<int> in_facet;
  std::vector<int> sorted;
  std::vector<char> on_plane(static_cast<size_t>(V) + 1, 0);

  for (int iplane = 1; iplane <= M; ++iplane) {
    const Plane& plane = planes.planes[static_cast<size_t>(iplane - 1)];
    collect_vertices(solid, dir, iplane, in_facet);
    const int nv = static_cast<int>(in_facet.size());
    if (nv == 0) {
      write_no_facet_entry(plane, areas, iplane);
      continue;
    }
    for (int k : in_facet) on_plane[static_cast<size_t>(k)] = 1;
    const int found = walk_polygon(in_facet, ends, on_plane, sorted);
    for (int k : in_facet) on_plane[static_cast<size_t>(k)] = 0;

    double bar[3];
    baricenter_compute(planes, solid, iplane, nv, sorted.data(), bar, triangulation, colored);
    const double area = fan_area(solid.vertices, sorted, found, bar);
    const auto q = static_cast<size_t>(iplane - 1);
    solid.facet_areas[q] = area;
    solid.facet_barycentres[q] = {bar[0], bar[1], bar[2]};
    std::vector<int>& polygon = solid.facet_polygons[q];
    for (int k = 0; k < found; ++k) polygon.push_back(sorted[static_cast<size_t>(k)] - 1);
    if (exact_fan_area(solid, sorted, found) > tol::kFacetAreaCount * planes.scale * planes.scale) {
      ++solid.facet_count;
      solid.facet_counted[q] = 1;
      free_line(centres, bar[0], bar[1], bar[2]);
    }
    write_facet_entry(plane, areas, iplane, area, bar, sorted, nv);
  }

  triangulation.close();
  colored.close();
  areas.close();
  centres.close();
  static const Format summary("(a,i5,a,i5,a)");
  free_line(console, " >>>>> out.coordinates-baricenter-facets.xyz  :: for file solid-by-points.xyz");
  free_line(console,
            " >>>>> out.gnuplot-triangulation-facets.xyz  :: for gnuplot = bound baricenter of facets with vertices");
  summary.write(console, {" >>>>> out.AREAS.dat  :: Given the label of facet ==> Area + Baricenter + esup + type + "
                          "bounding vertices label  {",
                          M, " // ", solid.facet_count, " = Inside // Actual Facets}"});
  free_line(console);
}

}  // namespace tavex
