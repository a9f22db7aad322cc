#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "parallel/default_thread_count.hpp"
#include "parallel/ordered_chunks.hpp"
#include "parallel/spare_pool.hpp"
#include "textio/fixed_format.hpp"
#include "textio/free_format.hpp"
#include "textio/overflow_notes.hpp"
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

// The vertices on each plane, ascending (a vertex listing a plane twice appears twice): M lists of labels.
std::vector<std::vector<int>> vertices_of_planes(const Solid& solid, int M) {
  std::vector<std::vector<int>> of(static_cast<size_t>(M));
  for (size_t k = 0; k < solid.vertex_planes.size(); ++k)
    for (int s : solid.vertex_planes[k])
      if (s >= 0 && s < M) of[static_cast<size_t>(s)].push_back(static_cast<int>(k) + 1);
  return of;
}

// The edges at each vertex label (1-based, V + 1 lists), in file order.
std::vector<std::vector<int>> edges_at_vertices(const std::vector<std::array<int, 2>>& ends, int V) {
  std::vector<std::vector<int>> at(static_cast<size_t>(V) + 1);
  for (size_t e = 0; e < ends.size(); ++e) {
    const int a = ends[e][0] + 1, b = ends[e][1] + 1;
    at[static_cast<size_t>(a)].push_back(static_cast<int>(e));
    if (b != a) at[static_cast<size_t>(b)].push_back(static_cast<int>(e));
  }
  return at;
}

// The scratch list as the per-plane rewrites leave it: the last plane with vertices, or, when no plane has
// any, the file as it was (created empty when absent). Written once, before the result files are closed, so a
// failure still leaves them as they were.
void write_vertex_list(const OutputDir& dir, const std::vector<int>& last) {
  if (last.empty()) {
    dir.open(kVertexList, OutFile::Mode::keep).close();
    return;
  }
  OutFile list = dir.open(kVertexList);
  for (int k : last) free_line(list, k);
  list.close();
}

// The first edge in file order that leads from `valore` to a vertex on the plane,
// other than straight back to `back` (0: no back-step check); 0 when none does.
// Vertices here are labels (1-based); `at` lists the edges at `valore` in file order (no other edge can lead
// from it).
int next_vertex(const std::vector<std::array<int, 2>>& ends, const std::vector<int>& at,
                const std::vector<char>& on_plane, int valore, int back) {
  for (int edge : at) {
    const std::array<int, 2>& e = ends[static_cast<size_t>(edge)];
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
                 const std::vector<std::vector<int>>& edges_at, const std::vector<char>& on_plane,
                 std::vector<int>& sorted) {
  const int nv = static_cast<int>(in_facet.size());
  sorted.assign(static_cast<size_t>(nv) + 1, 0);
  sorted[0] = in_facet[0];
  int found = 1;
  for (int ii = 2; ii <= nv; ++ii) {
    const int valore = sorted[static_cast<size_t>(ii - 2)];
    const int back = ii >= 3 ? sorted[static_cast<size_t>(ii - 3)] : 0;
    const int next = next_vertex(ends, edges_at[static_cast<size_t>(valore)], on_plane, valore, back);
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

// A run of planes whose fan blocks are about this many vertex lines: the chunk of text formatted on one thread.
constexpr size_t kChunkLines = size_t{1} << 9;

// The planes [begin, end): their facets into `solid` (their own entries only) and their lines into the four
// files. Returns the facets counted.
int facets_of_planes(const Planes& planes, const std::vector<std::vector<int>>& vertices_of,
                     const std::vector<std::vector<int>>& edges_at, Solid& solid, int begin, int end, OutFile& areas,
                     OutFile& centres, OutFile& triangulation, OutFile& colored) {
  const std::vector<std::array<int, 2>>& ends = solid.edges;
  std::vector<int> sorted;
  std::vector<char> on_plane(edges_at.size(), 0);
  int facets = 0;
  for (int iplane = begin + 1; iplane <= end; ++iplane) {
    const Plane& plane = planes.planes[static_cast<size_t>(iplane - 1)];
    const std::vector<int>& in_facet = vertices_of[static_cast<size_t>(iplane - 1)];
    const int nv = static_cast<int>(in_facet.size());
    if (nv == 0) {
      write_no_facet_entry(plane, areas, iplane);
      continue;
    }
    for (int k : in_facet) on_plane[static_cast<size_t>(k)] = 1;
    const int found = walk_polygon(in_facet, ends, edges_at, on_plane, sorted);
    for (int k : in_facet) on_plane[static_cast<size_t>(k)] = 0;

    double bar[3];
    baricenter_compute(planes, solid, iplane, nv, sorted.data(), bar, triangulation, colored);
    const double area = fan_area(solid.vertices, sorted, found, bar);
    const auto q = static_cast<size_t>(iplane - 1);
    solid.facet_areas[q] = area;
    solid.facet_barycentres[q] = {bar[0], bar[1], bar[2]};
    std::vector<int>& polygon = solid.facet_polygons[q];
    polygon.clear();
    for (int k = 0; k < found; ++k) polygon.push_back(sorted[static_cast<size_t>(k)] - 1);
    if (exact_fan_area(solid, sorted, found) > tol::kFacetAreaCount * planes.scale * planes.scale) {
      ++facets;
      solid.facet_counted[q] = 1;
      free_line(centres, bar[0], bar[1], bar[2]);
    }
    write_facet_entry(plane, areas, iplane, area, bar, sorted, nv);
  }
  return facets;
}

// One run of planes formatted in memory. A value too wide for its field marks the run `overflowed`: it is then
// written again straight into the files, whose notes report it as a run on one thread does.
struct PlaneTexts {
  std::string areas, centres, triangulation, colored;
  int facets = 0;
  bool overflowed = false;
};

void format_planes(const Planes& planes, const std::vector<std::vector<int>>& vertices_of,
                   const std::vector<std::vector<int>>& edges_at, Solid& solid, int begin, int end, PlaneTexts& t) {
  OverflowNotes notes;  // kept, not printed
  OutFile sink[4];      // memory sinks
  std::string* text[4] = {&t.areas, &t.centres, &t.triangulation, &t.colored};
  for (int f = 0; f < 4; ++f) {
    sink[f].reuse_memory(std::move(*text[f]));
    sink[f].set_notes(&notes);
  }
  t.facets = facets_of_planes(planes, vertices_of, edges_at, solid, begin, end, sink[0], sink[1], sink[2], sink[3]);
  for (int f = 0; f < 4; ++f) *text[f] = sink[f].take_memory();
  t.overflowed = !notes.noted().empty();
}

}  // namespace

void areas_compute(const Planes& planes, const OutputDir& dir, OutFile& console, Solid& solid, bool scratch,
                   unsigned threads) {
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
  if (scratch) write_edge_count(dir, solid.edges.size());

  OutFile triangulation =
      open_with_header(dir, "out.gnuplot-triangulation-facets.xyz",
                       "# File for gnuplot to show baricenter of facets and triangulation for computation of area");
  OutFile colored = open_with_header(dir, "out.colored-surfaces.xyz",
                                     "# File for gnuplot to show facets coloured according to the facet label");

  const std::vector<std::vector<int>> vertices_of = vertices_of_planes(solid, M);
  const std::vector<std::vector<int>> edges_at = edges_at_vertices(solid.edges, V);
  // Runs of planes of about kChunkLines vertex lines each, in plane order.
  std::vector<int> starts{0};
  size_t lines = 0, run = 0;
  for (int q = 0; q < M; ++q) {
    run += vertices_of[static_cast<size_t>(q)].size() + 1;
    lines += vertices_of[static_cast<size_t>(q)].size() + 1;
    if (run >= kChunkLines && q + 1 < M) {
      starts.push_back(q + 1);
      run = 0;
    }
  }
  starts.push_back(M);
  const size_t chunks = starts.size() - 1;
  const unsigned workers = threads_for_work(threads, static_cast<double>(lines), static_cast<double>(kChunkLines));
  if (workers <= 1 || chunks <= 1) {
    // One thread: straight into the files, no texts in between (as a run with an overflowing value goes).
    solid.facet_count += facets_of_planes(planes, vertices_of, edges_at, solid, 0, M, areas, centres, triangulation,
                                          colored);
  } else {
    SparePool<PlaneTexts> spare;  // the texts handed back once written
    ordered_chunks(
        chunks, workers,
        [&](size_t c) {
          PlaneTexts t = spare.take();
          format_planes(planes, vertices_of, edges_at, solid, starts[c], starts[c + 1], t);
          return t;
        },
        [&](size_t c, PlaneTexts t) {
          if (t.overflowed) {
            solid.facet_count += facets_of_planes(planes, vertices_of, edges_at, solid, starts[c], starts[c + 1],
                                                  areas, centres, triangulation, colored);
          } else {
            areas.put(t.areas);
            centres.put(t.centres);
            triangulation.put(t.triangulation);
            colored.put(t.colored);
            solid.facet_count += t.facets;
          }
          spare.give(std::move(t));
        });
  }
  if (scratch) {
    int last = M - 1;  // the last plane with vertices
    while (last >= 0 && vertices_of[static_cast<size_t>(last)].empty()) --last;
    write_vertex_list(dir, last >= 0 ? vertices_of[static_cast<size_t>(last)] : std::vector<int>{});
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
