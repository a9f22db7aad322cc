// The facet table, the facet barycentres and the two fan files for gnuplot.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/threads.hpp"
#include "io/fixed_format.hpp"
#include "io/free_format.hpp"
#include "io/ordered_writer.hpp"
#include "legacy/legacy.hpp"

namespace tavex {

namespace {

const char* const kBound = "out.bound-vertices.dat";
const char* const kValore = "temp.valore.txt";
const char* const kVertexList = "temp.areas.vertexrandom";
const char* const kBarycentreMark = "  #  BARICENTER ";

// temp.valore.txt gets what "wc -l out.bound-vertices.dat" would print: the file has one line per edge.
void write_edge_count(const OutputDir& dir, size_t E) {
  ResultFile valore = dir.open(kValore);
  put_int(valore, E);
  valore.put(' ');
  valore.put(kBound);
  valore.put('\n');
  valore.close();
}

ResultFile open_with_header(const OutputDir& dir, const char* name, const char* header) {
  ResultFile out = dir.open(name);
  free_line(out, header);
  return out;
}

void write_areas_header(TextOut& out) {
  free_line(out, "#      FACETS of the Solid   ");
  free_line(out,
            "# label_facet        Normal_FACET             AREA                     xyz_baricenter               x "
            "num_vertices       w_facet      type_facet   ||# vertices_label ");
  free_line(out);
}

std::string_view type_of(const Plane& p) { return std::string_view(&p.type, 1); }

void write_block_head(const Plane& plane, TextOut& out, int iplane) {
  static const Format rule("(a)");
  rule.write(out, {"#-----------------------------------------"});
  free_line(out, "# Facet Label = ", iplane);
  free_line(out, "# normali(label,:) = ", plane.hkl[0], plane.hkl[1], plane.hkl[2]);
  free_line(out);
}

// The plane's two fan blocks. Triangulation: one segment from each vertex to the barycentre (an empty slot has no
// vertex to draw, so no segment). Coloured: each fan triangle as a pm3d surface of two scans, the polygon side,
// then the barycentre twice (a side with an empty slot at either end has no triangle).
void write_fans(const Plane& plane, const Polyhedron& p, TextOut& tri, TextOut& col, int iplane, const Facet& f,
                const Vec3& bar) {
  static const Format tri_vertex("(3f10.3,a,i5)");
  static const Format tri_centre("(3f10.3,a)");
  static const Format col_vertex("(3f10.3,i5,a,i5)");
  static const Format col_centre("(3f10.3,i5,a)");
  const int nv = static_cast<int>(f.walk.size()) - 1;
  write_block_head(plane, tri, iplane);
  write_block_head(plane, col, iplane);
  const auto at = [&](int k) -> const Vec3& { return p.printed_vertices[static_cast<size_t>(k - 1)]; };
  for (int pos = 0; pos < nv; ++pos) {
    const int k1 = f.walk[static_cast<size_t>(pos)];
    const int k2 = f.walk[static_cast<size_t>(pos) + 1];
    if (k1 != 0) {
      tri_vertex.write(tri, {at(k1)[0], at(k1)[1], at(k1)[2], "  # ", k1});
      tri_centre.write(tri, {bar[0], bar[1], bar[2], kBarycentreMark});
      free_line(tri);
      free_line(tri);
    }
    if (k1 != 0 && k2 != 0) {
      col_vertex.write(col, {at(k1)[0], at(k1)[1], at(k1)[2], iplane, "  # ", k1});
      col_vertex.write(col, {at(k2)[0], at(k2)[1], at(k2)[2], iplane, "  # ", k2});
      free_line(col);
      col_centre.write(col, {bar[0], bar[1], bar[2], iplane, kBarycentreMark});
      col_centre.write(col, {bar[0], bar[1], bar[2], iplane, kBarycentreMark});
      free_line(col);
      free_line(col);
    }
  }
  for (TextOut* o : {&tri, &col}) {
    free_line(*o);
    free_line(*o);
  }
}

void write_facet_entry(const Plane& pl, TextOut& out, int iplane, double area, const Vec3& bar, const Facet& f) {
  static const Format entry("(i10,2x,3i7,4x,f20.10,10x,3f10.5,10x,' x ',i4,3x,f15.5,3x,a4)");
  const int nv = static_cast<int>(f.walk.size()) - 1;
  const Hkl& n = pl.hkl;
  entry.write(out, {iplane, n[0], n[1], n[2], area, bar[0], bar[1], bar[2], nv, pl.w, type_of(pl)});
  free_items(out, "     # ");
  free_ints_end(out, f.walk.data(), static_cast<size_t>(nv));
}

void write_no_facet_entry(const Plane& pl, TextOut& out, int iplane) {
  static const Format entry("(i10,2x,3i7,4x,f20.10,10x,a,10x,' x ',i4,3x,f15.5,3x,a4)");
  const Hkl& n = pl.hkl;
  entry.write(out, {iplane, n[0], n[1], n[2], 0.0, "NaN  NaN  NaN", 0, pl.w, type_of(pl)});
  free_line(out, "     #  -1000");
}

// The planes [begin, end) into the four files.
void write_planes(const Planes& planes, const Polyhedron& p, const LegacyMeasures& m, size_t begin, size_t end,
                  const std::array<TextOut*, 4>& out) {
  for (size_t q = begin; q < end; ++q) {
    const Plane& plane = planes.planes[q];
    const Facet& f = p.facets[q];
    const int iplane = static_cast<int>(q) + 1;
    if (f.walk.empty()) {
      write_no_facet_entry(plane, *out[0], iplane);
      continue;
    }
    const Vec3& bar = m.facet_barycentres[q];
    write_fans(plane, p, *out[2], *out[3], iplane, f, bar);
    if (!f.polygon.empty()) free_line(*out[1], bar[0], bar[1], bar[2]);
    write_facet_entry(plane, *out[0], iplane, m.facet_areas[q], bar, f);
  }
}

// A run of planes whose fan blocks are about this many vertex lines: the piece formatted on one thread.
constexpr size_t kChunkLines = size_t{1} << 9;

}  // namespace

void write_facet_files(const Planes& planes, const Polyhedron& p, const LegacyMeasures& m, const OutputDir& dir,
                       TextOut& console, bool scratch, unsigned threads) {
  const size_t M = planes.planes.size();
  free_line(console);
  ResultFile areas = dir.open("out.AREAS.dat");
  write_areas_header(areas);
  ResultFile centres = dir.open("out.coordinates-baricenter-facets.xyz");
  if (scratch) write_edge_count(dir, p.edges.size());
  ResultFile triangulation =
      open_with_header(dir, "out.gnuplot-triangulation-facets.xyz",
                       "# File for gnuplot to show baricenter of facets and triangulation for computation of area");
  ResultFile colored = open_with_header(dir, "out.colored-surfaces.xyz",
                                     "# File for gnuplot to show facets coloured according to the facet label");

  // Runs of planes of about kChunkLines vertex lines each, in plane order.
  std::vector<size_t> starts{0};
  size_t lines = 0, run = 0;
  for (size_t q = 0; q < M; ++q) {
    const size_t n = p.facets[q].walk.empty() ? 1 : p.facets[q].walk.size();
    run += n;
    lines += n;
    if (run >= kChunkLines && q + 1 < M) {
      starts.push_back(q + 1);
      run = 0;
    }
  }
  starts.push_back(M);
  write_in_order(
      std::array<TextOut*, 4>{&areas, &centres, &triangulation, &colored}, starts.size() - 1,
      threads_for_work(threads, static_cast<double>(lines), static_cast<double>(kChunkLines)),
      [&](size_t c, const std::array<TextOut*, 4>& out) {
        write_planes(planes, p, m, starts[c], starts[c + 1], out);
        return 0;
      },
      [](size_t, int) {});
  if (scratch) {
    // The last plane with vertices, as the per-plane rewrites of the legacy program leave the list; written only
    // when some plane has vertices.
    size_t last = M;
    while (last > 0 && p.facets[last - 1].walk.empty()) --last;
    if (last > 0) {
      ResultFile list = dir.open(kVertexList);
      for (int k : p.facets[last - 1].vertices) free_line(list, k + 1);
      list.close();
    }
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
                          static_cast<int>(M), " // ", p.facet_count, " = Inside // Actual Facets}"});
  free_line(console);
}

}  // namespace tavex
