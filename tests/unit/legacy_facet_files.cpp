// The facet files: the facet table, the barycentre list, the two fan files for gnuplot, the scratch lists and their
// console lines, from the polyhedron's walks and the legacy measures.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "legacy/legacy.hpp"
#include "tavex/measures.hpp"
#include "test_support.hpp"
#include "wulff_topology_fixture.hpp"
#include "wulff_vertices_fixture.hpp"

using namespace tavex;
using namespace tavex::test;

namespace {

using Normals = std::vector<std::array<int, 3>>;

// A plane's facet as the writers read it: its walk (Facet::walk, nv + 1 slots of 1-based labels; empty: no vertex
// on the plane), the vertices the walk places, the vertices on the plane (1-based) and whether it carries a facet.
struct HandFacet {
  std::vector<int> walk;
  int found = 0;
  std::vector<int> on;
  bool facet = false;
};

// A polyhedron set up by hand: the vertices (printed as given), E edges (the facet files take only their count)
// and the facets, with the facet count.
Polyhedron walked(const std::vector<Vec3>& vertices, size_t edges, const std::vector<HandFacet>& facets) {
  Polyhedron p;
  p.vertices = vertices;
  p.printed_vertices = vertices;
  for (size_t v = 0; v < vertices.size(); ++v) p.vertex_planes.push_back(std::vector<int>{});
  for (size_t e = 0; e < edges; ++e) {
    p.edges.push_back({0, 1});
    p.edge_planes.push_back(std::vector<int>{1, 1});
  }
  for (const HandFacet& h : facets) {
    Facet f;
    f.walk = h.walk;
    f.walk_found = h.found;
    for (int k : h.on) f.vertices.push_back(k - 1);
    if (h.facet) f.polygon = f.vertices;
    p.facet_count += h.facet ? 1 : 0;
    p.facets.push_back(f);
  }
  return p;
}

// What the facet files were written from, and the console they printed.
struct Areas {
  LegacyMeasures measures;
  std::string console;
};

Areas run_areas(const TempDir& dir, const Planes& planes, const Polyhedron& p, bool scratch = true) {
  StageEnv env(dir.path());
  Areas r{legacy_measures(Inputs{}, planes, p), {}};
  write_facet_files(planes, p, r.measures, env.dir, env.console, scratch, 1);
  r.console = env.console.take();
  return r;
}

// Line 2 of the table entry of plane i (entries start after three header lines).
std::string polygon_line(const TempDir& dir, int iplane) {
  return lines_of(dir.read("out.AREAS.dat"))[3 + 2 * static_cast<size_t>(iplane - 1) + 1];
}
std::string area_field(const TempDir& dir, int iplane) {
  return lines_of(dir.read("out.AREAS.dat"))[3 + 2 * static_cast<size_t>(iplane - 1)].substr(37, 20);
}

std::vector<int> ints_after_hash(const std::string& line) {
  std::istringstream in(line.substr(line.find('#') + 1));
  std::vector<int> out;
  for (int k; in >> k;) out.push_back(k);
  return out;
}

// The unit square on z = 0 as vertices 2..5, and vertex 1 off the plane.
const std::vector<Vec3> kSquareWithOutsider = {{1, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

const char* const kAreasHeader =
    " #      FACETS of the Solid   \n"
    " # label_facet        Normal_FACET             AREA                     xyz_baricenter               x "
    "num_vertices       w_facet      type_facet   ||# vertices_label \n"
    "\n";

std::string summary_line(int M, int F) {
  char b[200];
  std::snprintf(b, sizeof b,
                " >>>>> out.AREAS.dat  :: Given the label of facet ==> Area + Baricenter + esup + type + bounding "
                "vertices label  {%5d // %5d = Inside // Actual Facets}\n",
                M, F);
  return b;
}

}  // namespace

TEST(AreasFile, SquareEntryColumnByColumn) {
  TempDir dir;
  const Polyhedron p = walked(kSquareWithOutsider, 4, {{{2, 3, 4, 5, 2}, 4, {2, 3, 4, 5}, true}});
  const Areas r = run_areas(dir, make_planes({{0, 0, 1, 0.5, 'B'}}), p);
  const std::string line1 = std::string("         1") + "  " + "      0      0      1" + "    " +
                            "        1.0000000000" + "          " + "   0.50000   0.50000   0.00000" + "          " +
                            " x " + "   4" + "   " + "        0.50000" + "   " + "   B";
  EXPECT_EQ(lines_of(dir.read("out.AREAS.dat"))[3], line1);
  EXPECT_EQ(polygon_line(dir, 1), "      #  2 3 4 5");
  EXPECT_EQ(dir.read("out.coordinates-baricenter-facets.xyz"),
            " 0.50000000000000000 0.50000000000000000 0.0000000000000000\n");
  EXPECT_NEAR(r.measures.facet_areas[0], 1.0, 1e-12);
  EXPECT_EQ(r.measures.facet_barycentres[0], (std::array<double, 3>{0.5, 0.5, 0.0}));
  EXPECT_EQ(dir.read("temp.areas.vertexrandom"), " 2\n 3\n 4\n 5\n");
  EXPECT_EQ(dir.read("temp.valore.txt"), "4 out.bound-vertices.dat\n");
  EXPECT_EQ(r.console,
            "\n"
            "  >>>>> out.coordinates-baricenter-facets.xyz  :: for file solid-by-points.xyz\n"
            "  >>>>> out.gnuplot-triangulation-facets.xyz  :: for gnuplot = bound baricenter of facets with "
            "vertices\n" +
                summary_line(1, 1) + "\n");
}

// A plane touching the solid in one vertex, one along an edge, one missing it (and named as the base): none is a
// facet, and no area is NaN.
TEST(AreasFile, PlanesThatAreNoFacets) {
  TempDir dir;
  dir.write("out.coordinates-baricenter-facets.xyz", "old\n");
  const Polyhedron p = walked({{0.1, 0.1, 0.0}, {0.3, 0.0, 0.9}, {1, 2, 3}}, 1,
                              {{{3, 3}, 1, {3}, false}, {{1, 2, 1}, 2, {1, 2}, false}, {}});
  const Areas r = run_areas(dir, make_planes({{1, 1, 1, 2.0}, {0, 1, 0, 2.0}, {0, 0, 1, 2.0, 'B'}}), p);

  EXPECT_EQ(dir.read("out.AREAS.dat"),
            std::string(kAreasHeader) +
                "         1        1      1      1            0.0000000000             1.00000   2.00000   3.00000"
                "           x    1           2.00000      S\n"
                "      #  3\n"
                "         2        0      1      0            0.0000000000             0.20000   0.05000   0.45000"
                "           x    2           2.00000      S\n"
                "      #  1 2\n"
                "         3        0      0      1            0.0000000000          NaN  NaN  NaN           x    0"
                "           2.00000      B\n"
                "      #  -1000\n");
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(r.measures.facet_areas[i], 0.0) << i;
  EXPECT_TRUE(std::isnan(r.measures.facet_barycentres[2][0])) << "no vertex, no barycentre";
  EXPECT_EQ(dir.read("out.coordinates-baricenter-facets.xyz"), "");
  // The scratch list of the last plane with vertices.
  EXPECT_EQ(dir.read("temp.areas.vertexrandom"), " 1\n 2\n");
  EXPECT_EQ(dir.read("temp.valore.txt"), "1 out.bound-vertices.dat\n");
  EXPECT_NE(r.console.find(summary_line(3, 0)), std::string::npos) << r.console;

  const std::string head1 =
      "#-----------------------------------------\n"
      " # Facet Label =  1\n"
      " # normali(label,:) =  1 1 1\n"
      "\n";
  const std::string head2 =
      "#-----------------------------------------\n"
      " # Facet Label =  2\n"
      " # normali(label,:) =  0 1 0\n"
      "\n";
  const std::string centre1 = "     1.000     2.000     3.000  #  BARICENTER \n";
  const std::string centre2 = "     0.200     0.050     0.450  #  BARICENTER \n";
  EXPECT_EQ(dir.read("out.gnuplot-triangulation-facets.xyz"),
            " # File for gnuplot to show baricenter of facets and triangulation for computation of area\n" + head1 +
                "     1.000     2.000     3.000  #     3\n" + centre1 + "\n\n" + "\n\n" + head2 +
                "     0.100     0.100     0.000  #     1\n" + centre2 + "\n\n" +
                "     0.300     0.000     0.900  #     2\n" + centre2 + "\n\n" + "\n\n");
  const std::string c1 = "     1.000     2.000     3.000    1  #  BARICENTER \n";
  const std::string c2 = "     0.200     0.050     0.450    2  #  BARICENTER \n";
  EXPECT_EQ(dir.read("out.colored-surfaces.xyz"),
            " # File for gnuplot to show facets coloured according to the facet label\n" + head1 +
                "     1.000     2.000     3.000    1  #     3\n"
                "     1.000     2.000     3.000    1  #     3\n"
                "\n" +
                c1 + c1 + "\n\n" + "\n\n" + head2 +
                "     0.100     0.100     0.000    2  #     1\n"
                "     0.300     0.000     0.900    2  #     2\n"
                "\n" +
                c2 + c2 + "\n\n" +
                "     0.300     0.000     0.900    2  #     2\n"
                "     0.100     0.100     0.000    2  #     1\n"
                "\n" +
                c2 + c2 + "\n\n" + "\n\n");
}

// An unclosed chain: the mean runs over the filled slots 1..nv (the repeat included), the fan over the placed
// sides; empty slots are drawn nowhere.
TEST(AreasFile, UnclosedChain) {
  TempDir dir;
  std::vector<Vec3> corners = kSquareWithOutsider;
  corners[2] = {3, 0, 0};
  const Polyhedron p = walked(corners, 2, {{{2, 3, 2, 0, 0}, 2, {2, 3, 4, 5}, true}});
  const Areas r = run_areas(dir, make_s_planes({{0, 0, 1}}), p);
  EXPECT_EQ(polygon_line(dir, 1), "      #  2 3 2 0");
  EXPECT_EQ(lines_of(dir.read("out.AREAS.dat"))[3].substr(67, 30), "   1.00000   0.00000   0.00000");
  EXPECT_EQ(r.measures.facet_areas[0], 0.0);
  const auto tri = lines_of(dir.read("out.gnuplot-triangulation-facets.xyz"));
  ASSERT_EQ(tri.size(), 1u + 4u + 3u * 4u + 2u);
  EXPECT_EQ(tri[13], "     0.000     0.000     0.000  #     2");
  const auto col = lines_of(dir.read("out.colored-surfaces.xyz"));
  ASSERT_EQ(col.size(), 1u + 4u + 2u * 7u + 2u);
  EXPECT_EQ(col[12], "     3.000     0.000     0.000    1  #     3");
  EXPECT_EQ(col[13], "     0.000     0.000     0.000    1  #     2");
}

// The scratch lists: temp.areas.vertexrandom only when some plane has vertices (else whatever sits there is left
// as it was), neither of them without the scratch files.
TEST(AreasFile, ScratchListsOnlyWhenThereIsSomethingToList) {
  {
    TempDir dir;
    dir.write("temp.areas.vertexrandom", "old\n");
    run_areas(dir, make_s_planes({{0, 0, 1}, {1, 0, 0}}), walked({}, 0, {{}, {}}));
    EXPECT_EQ(dir.read("temp.areas.vertexrandom"), "old\n");
    EXPECT_EQ(dir.read("temp.valore.txt"), "0 out.bound-vertices.dat\n");
  }
  {
    TempDir dir;
    run_areas(dir, make_s_planes({{0, 0, 1}}), walked({}, 0, {{}}));
    EXPECT_FALSE(dir.exists("temp.areas.vertexrandom"));
  }
  {
    TempDir dir;
    run_areas(dir, make_s_planes({{0, 0, 1}}), walked(kSquareWithOutsider, 4, {{{2, 3, 4, 5, 2}, 4, {2, 3, 4, 5}, true}}),
              false);
    EXPECT_FALSE(dir.exists("temp.areas.vertexrandom"));
    EXPECT_FALSE(dir.exists("temp.valore.txt"));
    EXPECT_TRUE(dir.exists("out.AREAS.dat"));
  }
}

namespace {

// The edge and facet files of the corners' polyhedron, as the run writes them.
Polyhedron run_edges_and_areas(const TempDir& dir, const Planes& planes, const std::vector<Corner>& corners) {
  StageEnv env(dir.path());
  const Polyhedron p = solid_of(planes, corners);
  const LegacyMeasures m = legacy_measures(Inputs{}, planes, p);
  write_edge_files(planes, p, m, env.dir, env.console);
  write_facet_files(planes, p, m, env.dir, env.console, true, 1);
  return p;
}

// Euler's count of a closed solid, and every facet polygon of the table closed along edges of the edge list.
void expect_closed_solid(const Polyhedron& solid, const TempDir& dir, int F, int E, int V) {
  EXPECT_EQ(solid.facet_count, F);
  EXPECT_EQ(static_cast<int>(solid.edges.size()), E);
  EXPECT_EQ(static_cast<int>(solid.vertices.size()), V);
  EXPECT_TRUE(solid.closed);
  std::set<std::pair<int, int>> edges;
  for (const auto& l : lines_of(dir.read("out.bound-vertices.dat"))) {
    int a = 0;
    int b = 0;
    ASSERT_EQ(std::sscanf(l.c_str(), "%d %d", &a, &b), 2);
    edges.insert({a, b});
  }
  for (int i = 1; i <= F; ++i) {
    const auto polygon = ints_after_hash(polygon_line(dir, i));
    ASSERT_GE(polygon.size(), 3u) << i;
    for (size_t k = 0; k < polygon.size(); ++k) {
      int a = polygon[k];
      int b = polygon[(k + 1) % polygon.size()];
      if (a > b) std::swap(a, b);
      EXPECT_TRUE(edges.count({a, b})) << "plane " << i << " side " << a << "-" << b;
    }
  }
  EXPECT_EQ(lines_of(dir.read("out.coordinates-baricenter-facets.xyz")).size(), static_cast<size_t>(F));
}

}  // namespace

TEST(Solids, Cube) {
  TempDir dir;
  const Planes cube = make_s_planes({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}});
  std::vector<Corner> corners;
  for (int i : {1, 2})
    for (int j : {3, 4})
      for (int k : {5, 6}) corners.push_back({{i == 1 ? 1.0 : -1.0, j == 3 ? 1.0 : -1.0, k == 5 ? 1.0 : -1.0}, {i, j, k}});
  const Polyhedron p = run_edges_and_areas(dir, cube, corners);

  expect_closed_solid(p, dir, 6, 12, 8);
  EXPECT_EQ(polygon_line(dir, 1), "      #  1 2 4 3");
  EXPECT_EQ(dir.read("out.coordinates-baricenter-facets.xyz"),
            " 1.0000000000000000 0.0000000000000000 0.0000000000000000\n"
            " -1.0000000000000000 0.0000000000000000 0.0000000000000000\n"
            " 0.0000000000000000 1.0000000000000000 0.0000000000000000\n"
            " 0.0000000000000000 -1.0000000000000000 0.0000000000000000\n"
            " 0.0000000000000000 0.0000000000000000 1.0000000000000000\n"
            " 0.0000000000000000 0.0000000000000000 -1.0000000000000000\n");
  EXPECT_EQ(area_field(dir, 6), "        4.0000000000");
}

// Six squares at x = 2 and eight hexagons at x + y + z = 3: 14 - 36 + 24 = 2.
TEST(Solids, TruncatedOctahedron) {
  TempDir dir;
  Normals normals = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int a : {1, -1})
    for (int b : {1, -1})
      for (int c : {1, -1}) normals.push_back({a, b, c});
  std::vector<Corner> corners;
  const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& p : perms) {
    for (int s1 : {1, -1}) {
      for (int s2 : {1, -1}) {
        int x[3];
        x[p[0]] = 0;
        x[p[1]] = s1;
        x[p[2]] = 2 * s2;
        Corner c{{double(x[0]), double(x[1]), double(x[2])}, {}};
        for (size_t i = 0; i < normals.size(); ++i) {
          const int dot = normals[i][0] * x[0] + normals[i][1] * x[1] + normals[i][2] * x[2];
          if (dot == (i < 6 ? 2 : 3)) c.planes.push_back(static_cast<int>(i) + 1);
        }
        corners.push_back(c);
      }
    }
  }
  const Polyhedron p = run_edges_and_areas(dir, make_s_planes(normals), corners);

  expect_closed_solid(p, dir, 14, 36, 24);
  for (int i = 1; i <= 14; ++i)
    EXPECT_EQ(area_field(dir, i), i <= 6 ? "        2.0000000000" : "        5.1961524227") << i;
}

// A facet far below the legacy area threshold is listed with the others: the cube with a corner cut off 5.8e-5
// from its corner has seven facets in the table's count and in the barycentre list, and passes the Euler check.
TEST(Solids, TinyCornerFacetIsListed) {
  TempDir dir;
  StageEnv env(dir.path());
  const Planes planes = make_planes({{1, 0, 0, 1.0}, {-1, 0, 0, 1.0}, {0, 1, 0, 1.0}, {0, -1, 0, 1.0}, {0, 0, 1, 1.0},
                                     {0, 0, -1, 1.0}, {1, 1, 1, 1.7319930725419583}});
  const Polyhedron p = build_polyhedron(planes, triple_loop_records(planes));
  const LegacyMeasures m = legacy_measures(Inputs{}, planes, p);
  write_facet_files(planes, p, m, env.dir, env.console, true, 1);
  euler_check(p, env.console);
  const std::string console = env.console.take();
  EXPECT_NE(console.find(summary_line(7, 7)), std::string::npos) << console;
  EXPECT_NE(console.find(" HERE:\n 7  -  15  +  10   ==  2\n\n EULER WINS"), std::string::npos) << console;
  const auto centres = lines_of(dir.read("out.coordinates-baricenter-facets.xyz"));
  ASSERT_EQ(centres.size(), 7u);
  EXPECT_EQ(centres[6].substr(0, 9), " 0.999966") << centres[6];
}
