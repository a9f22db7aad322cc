// The vertex list, the heights over the base and the gnuplot script with the vertex labels.
#include "io/fixed_format.hpp"
#include "io/free_format.hpp"
#include "legacy/legacy.hpp"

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

}  // namespace

void write_vertex_files(const Planes& planes, const Polyhedron& p, const LegacyMeasures& m, const OutputDir& dir,
                        OutFile& console) {
  OutFile distance = dir.open("out.distance-vertices-B.dat");
  free_line(distance, "# This lists the distance of the vertices from the first B-type facet met in the input file");
  free_line(distance, "#     1             2            3               4                   5    = number of columns");
  free_line(distance, "# vertex_label\t   x\t\ty\t\tz\t   distance_point_facet_B");
  OutFile vertices = dir.open("out.vertices.dat");
  free_line(vertices, "#Vertex       x            y            z       number_facets       Facet_labels");
  OutFile plot = dir.open("out.plot-gnuplot.plt");
  text_lines(plot, kPlotOpening);

  static const Format head("(i5,4x,3f13.5,'     x ',i2,8x)");
  static const Format plane_label("(3x,i4)");
  static const Format height_line("(i5,3f15.5,f15.5)");
  static const Format plot_label("(a,i3,a,i3,a,2(f15.5,\",\"),f15.5)");
  const int V = static_cast<int>(p.vertices.size());
  for (int v = 0; v < V; ++v) {
    const int label = v + 1;
    const Vec3& x = p.vertices[static_cast<size_t>(v)];
    const std::span<const int> through = p.vertex_planes[static_cast<size_t>(v)];
    head.write(vertices, {label, x[0], x[1], x[2], static_cast<int>(through.size())}, false);
    for (int q : through) plane_label.write(vertices, {q + 1}, false);
    vertices.newline();
    // The signed distance of the vertex from the plane through the origin parallel to the base plane.
    if (planes.base < 0) {
      free_line(distance, "NO BASE !!!!");
    } else {
      height_line.write(distance, {label, x[0], x[1], x[2], m.heights[static_cast<size_t>(v)]});
    }
    // gnuplot: set label <tag> '<text>' at x,y,z, with the vertex label as both.
    plot_label.write(plot, {"set label ", label, " '", label, "' at ", x[0], x[1], x[2]});
  }

  vertices.close();
  free_line(console, " >>>>> out.vertices.dat :: Given vertex label ==>  coordinate and planes that crosses them {",
            V, " vertices}");
  text_lines(plot, kPlotClosing);
  plot.close();
  free_line(console, " >>>>> out.plot-gnuplot.plt :: Use it in gnuplot to see vertices labels and the solid ");
  free_line(console);
  distance.close();
  free_line(console, " >>>>> out.distance-vertices-B.dat  :: distance points from the FIRST FOUND base B");
}

}  // namespace tavex
