#include <algorithm>
#include <cmath>
#include <vector>

#include "linalg/linalg.hpp"
#include "textio/fixed_format.hpp"
#include "textio/free_format.hpp"
#include "textio/free_reader.hpp"
#include "vertices/vertices.hpp"

namespace tavex {

namespace {

constexpr double kMerged = -1e10;         // first coordinate of a record already merged
constexpr double kMergeDistance = 1e-3;   // closer than this (strictly): the same vertex
// Two points further apart than this along x are surely not closer than the merge
// distance (the rounded distance is never below |dx| by more than an ulp).
constexpr double kSurelyApart = 2e-3;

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

// The inside records of the triple search: points and plane labels, in record order.
struct InsideRecords {
  Table<double> coord_lette;     // C x 3
  Table<int> planes_read_numb;   // C x 3
};

void read_inside_records(const Variables& v, size_t C, InsideRecords& recs) {
  recs.coord_lette.reserve_rows(C, 3);
  recs.planes_read_numb.reserve_rows(C, 3);
  FreeReader in(v.path("temp.vertices-in.dat"), "temp.vertices-in.dat");
  for (size_t r = 1; r <= C; ++r) {
    double* x = recs.coord_lette.row(r);
    int* l = recs.planes_read_numb.row(r);
    in.read({FreeReader::real(x[0], "x"), FreeReader::real(x[1], "y"), FreeReader::real(x[2], "z"),
             FreeReader::integer(l[0], "i"), FreeReader::integer(l[1], "j"), FreeReader::integer(l[2], "k")});
  }
}

bool is_copy(const Variables& v, int q) {
  return q >= 1 && static_cast<size_t>(q) <= v.plane_is_copy.size() && v.plane_is_copy(static_cast<size_t>(q)) != 0;
}

// The planes through the vertex being built, in the order first met; grows as
// needed. Membership is a stamp per plane label, so a vertex where hundreds of
// planes meet costs no more per label than one with three.
class PlaneList {
 public:
  explicit PlaneList(size_t M) : stamp_(M + 1, 0) {}
  void start(int vertex) {
    labels_.clear();
    vertex_ = vertex;
  }
  void add(const Variables& v, int q) {
    if (is_copy(v, q) || contains(q)) return;
    if (q >= 1 && static_cast<size_t>(q) < stamp_.size()) stamp_[static_cast<size_t>(q)] = vertex_;
    labels_.push_back(q);
  }
  int count() const { return static_cast<int>(labels_.size()); }
  const std::vector<int>& labels() const { return labels_; }

 private:
  bool contains(int q) const {
    if (q >= 1 && static_cast<size_t>(q) < stamp_.size()) return stamp_[static_cast<size_t>(q)] == vertex_;
    return std::find(labels_.begin(), labels_.end(), q) != labels_.end();  // label outside 1..M
  }
  std::vector<int> labels_;
  std::vector<int> stamp_;
  int vertex_ = 0;
};

struct VertexFiles {
  OutFile distance;
  OutFile vertices;
  OutFile plot;
};

void open_vertex_files(const Variables& v, VertexFiles& f) {
  f.distance = OutFile::open(v.path("out.distance-vertices-B.dat"));
  free_line(f.distance, "# This lists the distance of the vertices from the first B-type facet met in the input file");
  free_line(f.distance, "#     1             2            3               4                   5    = number of columns");
  free_line(f.distance, "# vertex_label\t   x\t\ty\t\tz\t   distance_point_facet_B");
  f.vertices = OutFile::open(v.path("out.vertices.dat"));
  free_line(f.vertices, "#Vertex       x            y            z       number_facets       Facet_labels");
  f.plot = OutFile::open(v.path("out.plot-gnuplot.plt"));
  text_lines(f.plot, kPlotOpening);
}

void write_vertex_line(OutFile& out, int label, const double x[3], const PlaneList& planes) {
  static const Format head("(i5,4x,3f13.5,'     x ',i2,8x)");
  static const Format plane_label("(3x,i4)");
  head.write(out, {label, x[0], x[1], x[2], planes.count()}, false);
  for (int q : planes.labels()) plane_label.write(out, {q}, false);
  out.newline();
}

// The signed distance of the vertex from the plane through the origin parallel
// to the base plane; raises altezza. Without a base plane, the no-base line.
void write_height_line(Variables& v, OutFile& out, int label, const double x[3]) {
  static const Format height_line("(i5,3f15.5,f15.5)");
  if (v.label_base == 0) {
    free_line(out, "NO BASE !!!!");
    return;
  }
  const auto base = static_cast<size_t>(v.label_base);
  const int* n = v.normali.row(base);
  double dot = 0.0;
  for (int c = 0; c < 3; ++c) dot = dot + static_cast<double>(n[c]) * x[c];
  const double h = dot / v.modulus_nor(base);
  if (h > v.altezza) {
    v.altezza = h;
    v.numero_vertice = label;
  }
  height_line.write(out, {label, x[0], x[1], x[2], h});
}

// gnuplot: set label <tag> '<text>' at x,y,z, with the vertex label as both.
void write_plot_label(OutFile& out, int label, const double x[3]) {
  static const Format plot_label("(a,i3,a,i3,a,2(f15.5,\",\"),f15.5)");
  plot_label.write(out, {"set label ", label, " '", label, "' at ", x[0], x[1], x[2]});
}

// Marks every later unmerged record closer than the merge distance to the
// vertex (record r) as merged, adding its planes; returns the largest plane count
// reached. Compared with record r only, so grouping is not transitive.
int merge_into(const Variables& v, InsideRecords& recs, size_t r, PlaneList& planes, int P) {
  const size_t C = recs.coord_lette.rows();
  const double* vertex = recs.coord_lette.row(r);
  for (size_t s = r + 1; s <= C; ++s) {
    double* x = recs.coord_lette.row(s);
    if (x[0] == kMerged || std::fabs(vertex[0] - x[0]) > kSurelyApart) continue;
    double d = 0.0;
    module_diff_vect(vertex, x, d);
    if (!(d < kMergeDistance)) continue;
    const int* l = recs.planes_read_numb.row(s);
    for (int c = 0; c < 3; ++c) {
      planes.add(v, l[c]);
      P = std::max(P, planes.count());
    }
    x[0] = x[1] = x[2] = kMerged;
  }
  return P;
}

}  // namespace

void crea_elenco_vertici(Variables& v, long long inside_count, int& V, int& P) {
  P = 3;
  const size_t C = inside_count > 0 ? static_cast<size_t>(inside_count) : 0;
  InsideRecords recs;
  read_inside_records(v, C, recs);

  VertexFiles files;
  open_vertex_files(v, files);

  PlaneList planes(v.normali.rows());
  int vertex_count = 0;
  for (size_t r = 1; r <= C; ++r) {
    const double* x = recs.coord_lette.row(r);  // the first record of a group gives the coordinates
    if (x[0] == kMerged) continue;
    ++vertex_count;
    planes.start(vertex_count);
    const int* l = recs.planes_read_numb.row(r);
    for (int c = 0; c < 3; ++c) planes.add(v, l[c]);
    P = merge_into(v, recs, r, planes, P);
    write_vertex_line(files.vertices, vertex_count, x, planes);
    write_height_line(v, files.distance, vertex_count, x);
    write_plot_label(files.plot, vertex_count, x);
  }
  V = vertex_count;

  files.vertices.close();
  free_line(v.console, " >>>>> out.vertices.dat :: Given vertex label ==>  coordinate and planes that crosses them {",
            V, " vertices}");
  text_lines(files.plot, kPlotClosing);
  files.plot.close();
  free_line(v.console, " >>>>> out.plot-gnuplot.plt :: Use it in gnuplot to see vertices labels and the solid ");
  free_line(v.console);
  files.distance.close();
  free_line(v.console, " >>>>> out.distance-vertices-B.dat  :: distance points from the FIRST FOUND base B");
}

}  // namespace tavex
