#include <algorithm>
#include <cmath>
#include <vector>

#include "linalg/linalg.hpp"
#include "model/tolerances.hpp"
#include "textio/fixed_format.hpp"
#include "textio/free_format.hpp"
#include "vertices/vertices.hpp"

namespace tavex {

namespace {


const char* const kPlotOpening[] = {
    "unset label ", "", "set xlabel 'x' ", "set ylabel 'y' ", "set zlabel 'z' ", "",
    "#set view 70,350,1,1", "set view 0,0,1,1", "",
};

const char* const kPlotClosing[] = {
    "",
    "sp 'out.gnuplot.xyz' w lp lt -1 pt 7 ps 0.7 t 'Wulff Solid'",
    "#",
    "#----------------- Start baricenter facets ----------------------------------",
    "# Uncomment lines here to see the baricenters of the facets",
    "# rep 'out.gnuplot-triangulation-facets.xyz' w lp pt 4 ps 1 lt 1 t 'Baricenter Facets'   ## baricenter and "
    "triangulation for areas",
    "#----------------- end  baricenter facets ----------------------------------",
    "#",
    "#------------------- Start coloured facets ----------------------",
    "# Uncomment here below to see coloured facets according to family",
    "# set pm3d",
    "# set style data pm3d",
    "# rep 'out.colored-surfaces.xyz' u 1:2:3:4 ",
    "#------------------- end coloured facets ------------------------",
};

template <size_t N>
void text_lines(OutFile& out, const char* const (&lines)[N]) {
  for (const char* line : lines) {
    if (*line == '\0') {
      free_line(out);
    } else {
      free_line(out, line);
    }
  }
}

// The planes through the vertex being built, in the order first met; grows as
// needed. Membership is a stamp per plane, so a vertex where hundreds of planes
// meet costs no more per plane than one with three.
class PlaneList {
 public:
  explicit PlaneList(const Planes& planes) : planes_(planes), stamp_(planes.planes.size(), 0) {}
  void start(int vertex) {
    indices_.clear();
    vertex_ = vertex;
  }
  void add(int q) {
    if (planes_.planes[static_cast<size_t>(q)].is_copy || stamp_[static_cast<size_t>(q)] == vertex_) return;
    stamp_[static_cast<size_t>(q)] = vertex_;
    indices_.push_back(q);
  }
  int count() const { return static_cast<int>(indices_.size()); }
  const std::vector<int>& indices() const { return indices_; }

 private:
  const Planes& planes_;
  std::vector<int> indices_;
  std::vector<int> stamp_;
  int vertex_ = 0;
};

struct VertexFiles {
  OutFile distance;
  OutFile vertices;
  OutFile plot;
};

void open_vertex_files(const OutputDir& dir, VertexFiles& f) {
  f.distance = dir.open("out.distance-vertices-B.dat");
  free_line(f.distance, "# This lists the distance of the vertices from the first B-type facet met in the input file");
  free_line(f.distance, "#     1             2            3               4                   5    = number of columns");
  free_line(f.distance, "# vertex_label\t   x\t\ty\t\tz\t   distance_point_facet_B");
  f.vertices = dir.open("out.vertices.dat");
  free_line(f.vertices, "#Vertex       x            y            z       number_facets       Facet_labels");
  f.plot = dir.open("out.plot-gnuplot.plt");
  text_lines(f.plot, kPlotOpening);
}

// The coordinates of out.vertices.dat keep this many decimals (f13.5): the later
// stages work with the vertices as that file holds them.
constexpr int kVertexDecimals = 5;

void write_vertex_line(OutFile& out, int label, const double x[3], const PlaneList& planes) {
  static const Format head("(i5,4x,3f13.5,'     x ',i2,8x)");
  static const Format plane_label("(3x,i4)");
  head.write(out, {label, x[0], x[1], x[2], planes.count()}, false);
  for (int q : planes.indices()) plane_label.write(out, {q + 1}, false);
  out.newline();
}

// The signed distance of the vertex from the plane through the origin parallel
// to the base plane; raises altezza. Without a base plane, the no-base line.
void write_height_line(const Planes& planes, Solid& solid, OutFile& out, int label, const double x[3]) {
  static const Format height_line("(i5,3f15.5,f15.5)");
  if (planes.base < 0) {
    free_line(out, "NO BASE !!!!");
    return;
  }
  const Plane& base = planes.planes[static_cast<size_t>(planes.base)];
  double dot = 0.0;
  for (int c = 0; c < 3; ++c) dot = dot + base.normal[c] * x[c];
  const double h = dot / base.norm;
  if (h > solid.height) {
    solid.height = h;
    solid.highest_vertex = label;
  }
  height_line.write(out, {label, x[0], x[1], x[2], h});
}

// gnuplot: set label <tag> '<text>' at x,y,z, with the vertex label as both.
void write_plot_label(OutFile& out, int label, const double x[3]) {
  static const Format plot_label("(a,i3,a,i3,a,2(f15.5,\",\"),f15.5)");
  plot_label.write(out, {"set label ", label, " '", label, "' at ", x[0], x[1], x[2]});
}

// Marks every later unmerged record closer than the merge distance to the
// vertex (record r) as merged, adding its planes. Compared with record r only,
// so grouping is not transitive.
void merge_into(const std::vector<VertexRecord>& recs, std::vector<char>& merged, size_t r, PlaneList& planes,
                double scale) {
  const double merge = tol::kVertexMerge * scale;
  const double apart = tol::kSurelyApartX * scale;
  const double* vertex = recs[r].x.data();
  for (size_t s = r + 1; s < recs.size(); ++s) {
    const double* x = recs[s].x.data();
    if (merged[s] || std::fabs(vertex[0] - x[0]) > apart) continue;
    double d = 0.0;
    module_diff_vect(vertex, x, d);
    if (!(d < merge)) continue;
    for (int q : recs[s].planes) planes.add(q);
    merged[s] = 1;
  }
}

}  // namespace

void crea_elenco_vertici(const Planes& planes, const std::vector<VertexRecord>& records, const OutputDir& dir,
                         OutFile& console, Solid& solid) {
  solid.vertices.clear();
  solid.vertices_exact.clear();
  solid.vertex_planes.clear();
  solid.height = 0.0;
  solid.highest_vertex = 0;
  VertexFiles files;
  open_vertex_files(dir, files);

  std::vector<char> merged(records.size(), 0);
  PlaneList list(planes);
  int vertex_count = 0;
  for (size_t r = 0; r < records.size(); ++r) {
    if (merged[r]) continue;
    const double* x = records[r].x.data();  // the first record of a group gives the coordinates
    ++vertex_count;
    list.start(vertex_count);
    for (int q : records[r].planes) list.add(q);
    merge_into(records, merged, r, list, planes.scale);
    write_vertex_line(files.vertices, vertex_count, x, list);
    write_height_line(planes, solid, files.distance, vertex_count, x);
    write_plot_label(files.plot, vertex_count, x);
    solid.vertices_exact.push_back(records[r].x);
    solid.vertices.push_back({printed_value(x[0], kVertexDecimals), printed_value(x[1], kVertexDecimals),
                              printed_value(x[2], kVertexDecimals)});
    solid.vertex_planes.push_back(list.indices());
  }
  const int V = vertex_count;

  files.vertices.close();
  free_line(console, " >>>>> out.vertices.dat :: Given vertex label ==>  coordinate and planes that crosses them {",
            V, " vertices}");
  text_lines(files.plot, kPlotClosing);
  files.plot.close();
  free_line(console, " >>>>> out.plot-gnuplot.plt :: Use it in gnuplot to see vertices labels and the solid ");
  free_line(console);
  files.distance.close();
  free_line(console, " >>>>> out.distance-vertices-B.dat  :: distance points from the FIRST FOUND base B");
}

}  // namespace tavex
