// Facet polygons, areas, barycentres and their files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_support.hpp"
#include "io/fixed_format.hpp"
#include "io/free_format.hpp"
#include "topology/topology.hpp"
#include "topology_fixture.hpp"

using namespace tavex;
using namespace tavex::test;

namespace {

using Normals = std::vector<std::array<int, 3>>;

// What areas_compute leaves, and its console.
struct Areas {
  Solid solid;
  std::string console;
};

// The state the edge stage leaves, with the edge list given as out.bound-vertices.dat lists it.
Areas run_areas(const TempDir& dir, const Planes& planes, const std::vector<Corner>& corners,
                const std::string& edge_list) {
  StageEnv env(dir.path());
  Areas r{solid_of(corners), {}};
  r.solid.edges = edges_of(edge_list);
  areas_compute(planes, env.dir, env.console, r.solid);
  r.console = env.console.take_memory();
  return r;
}

// The edge stage on the corners, then the areas.
Areas run_edges_and_areas(const TempDir& dir, const Planes& planes, const std::vector<Corner>& corners) {
  StageEnv env(dir.path());
  Areas r{solid_of(corners), {}};
  determine_edges(planes, env.dir, env.console, r.solid);
  areas_compute(planes, env.dir, env.console, r.solid);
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

// The unit square on plane 1 (z = 0) as vertices 2..5, and vertex 1 off the plane.
std::vector<Corner> square_with_outsider() {
  return {{{1, 0, 1}, {0}}, {{0, 0, 0}, {1}}, {{1, 0, 0}, {1}}, {{1, 1, 0}, {1}}, {{0, 1, 0}, {1}}};
}

const char* const kAreasHeader =
    " #      FACETS of the Solid   \n"
    " # label_facet        Normal_FACET             AREA                     xyz_baricenter               x "
    "num_vertices       w_facet      type_facet   ||# vertices_label \n"
    "\n";

}  // namespace

TEST(AreaTriangle, HeronAndDegenerateTriangles) {
  struct Case {
    const char* what;
    std::array<double, 3> a, b, c;
    double area;
  } cases[] = {
      {"right triangle", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.5},
      {"3-4-5 in space", {1, 1, 1}, {4, 1, 1}, {1, 5, 1}, 6.0},
      {"three equal points", {0.3, -2, 7}, {0.3, -2, 7}, {0.3, -2, 7}, 0.0},
      {"collinear", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, 0.0},
      // Rounding leaves the product under the root just below zero here.
      {"collinear, negative residue",
       {0.1, 0.1, 0.0},
       {0.3, 0.0, 0.9},
       {(0.1 + 0.3) / 2, (0.1 + 0.0) / 2, (0.0 + 0.9) / 2},
       0.0},
  };
  for (const auto& c : cases) {
    const double area = area_triangle(c.a.data(), c.b.data(), c.c.data());
    if (c.area == 0.0) {
      EXPECT_EQ(area, 0.0) << c.what;
    } else {
      EXPECT_NEAR(area, c.area, 1e-14) << c.what;
    }
  }
}

// The walk starts at the lowest vertex on the plane, takes the first edge in file
// order that leads to a vertex on the plane, and never steps straight back.
TEST(AreasCompute, PolygonWalk) {
  struct Case {
    const char* what;
    std::string edges;
    std::string polygon;
  } cases[] = {
      {"off-plane neighbour and back edges skipped", " 1 2\n 2 3\n 2 5\n 1 3\n 3 4\n 4 5\n", "      #  2 3 4 5"},
      {"file order, not numbering, picks the way round", " 2 5\n 4 5\n 3 4\n 2 3\n", "      #  2 5 4 3"},
      // Only the vertex placed just before counts as going back.
      {"earlier vertices may come again", " 2 3\n 2 4\n 3 4\n 4 5\n", "      #  2 3 4 2"},
      {"unclosed chain", " 2 3\n 4 5\n", "      #  2 3 2 0"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const Areas r = run_areas(dir, make_s_planes({{0, 0, 1}}), square_with_outsider(), c.edges);
    EXPECT_EQ(polygon_line(dir, 1), c.polygon) << c.what;
    std::string walk = "      # ";  // the walk handed on: the placed vertices, 0-based
    for (int k : r.solid.facet_polygons[0]) {
      walk += ' ';
      walk += std::to_string(k + 1);
    }
    EXPECT_EQ(c.polygon.substr(0, walk.size()), walk) << c.what;
  }
}

TEST(AreasCompute, SquareEntryColumnByColumn) {
  for (const char* edges : {" 2 3\n 2 5\n 3 4\n 4 5\n", " 2 5\n 2 3\n 3 4\n 4 5\n"}) {
    TempDir dir;
    const Areas r = run_areas(dir, make_planes({{0, 0, 1, 0.5, 'B'}}), square_with_outsider(), edges);
    const std::string line1 = std::string("         1") + "  " + "      0      0      1" + "    " +
                              "        1.0000000000" + "          " + "   0.50000   0.50000   0.00000" +
                              "          " + " x " + "   4" + "   " + "        0.50000" + "   " + "   B";
    EXPECT_EQ(lines_of(dir.read("out.AREAS.dat"))[3], line1) << edges;
    EXPECT_EQ(dir.read("out.coordinates-baricenter-facets.xyz"),
              " 0.50000000000000000 0.50000000000000000 0.0000000000000000\n");
    EXPECT_NEAR(r.solid.facet_areas[0], 1.0, 1e-12);
    EXPECT_EQ(r.solid.facet_barycentres[0], (std::array<double, 3>{0.5, 0.5, 0.0}));
    EXPECT_EQ(r.solid.facet_count, 1);
    EXPECT_EQ(dir.read("temp.areas.vertexrandom"), " 2\n 3\n 4\n 5\n");
    EXPECT_EQ(dir.read("temp.valore.txt"), "4 out.bound-vertices.dat\n");
    EXPECT_EQ(r.console,
              "\n"
              "  >>>>> out.coordinates-baricenter-facets.xyz  :: for file solid-by-points.xyz\n"
              "  >>>>> out.gnuplot-triangulation-facets.xyz  :: for gnuplot = bound baricenter of facets with "
              "vertices\n"
              " >>>>> out.AREAS.dat  :: Given the label of facet ==> Area + Baricenter + esup + type + bounding "
              "vertices label  {    1 //     1 = Inside // Actual Facets}\n"
              "\n");
  }
}

// A plane touching the solid in one vertex, one along an edge, one missing it
// (and named as the base): none is a facet, and no area is NaN.
TEST(AreasCompute, PlanesThatAreNoFacets) {
  TempDir dir;
  dir.write("out.coordinates-baricenter-facets.xyz", "old\n");
  const Areas r = run_areas(dir, make_planes({{1, 1, 1, 2.0}, {0, 1, 0, 2.0}, {0, 0, 1, 2.0, 'B'}}),
                            {{{0.1, 0.1, 0.0}, {2}}, {{0.3, 0.0, 0.9}, {2}}, {{1, 2, 3}, {1}}}, " 1 2\n");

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
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(r.solid.facet_areas[i], 0.0) << i;
  EXPECT_EQ(r.solid.facet_count, 0);
  EXPECT_TRUE(r.solid.facet_polygons[2].empty());
  EXPECT_TRUE(std::isnan(r.solid.facet_barycentres[2][0])) << "no vertex, no barycentre";
  EXPECT_EQ(dir.read("out.coordinates-baricenter-facets.xyz"), "");
  // The plane without vertices leaves the scratch list of the plane before it.
  EXPECT_EQ(dir.read("temp.areas.vertexrandom"), " 1\n 2\n");
  EXPECT_EQ(dir.read("temp.valore.txt"), "1 out.bound-vertices.dat\n");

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

// An unclosed chain: the mean runs over the filled slots 1..nv (the repeat
// included), the fan over the placed sides; empty slots are drawn nowhere.
TEST(AreasCompute, UnclosedChain) {
  TempDir dir;
  auto corners = square_with_outsider();
  corners[2].x = {3, 0, 0};
  const Areas r = run_areas(dir, make_s_planes({{0, 0, 1}}), corners, " 2 3\n 4 5\n");
  EXPECT_EQ(polygon_line(dir, 1), "      #  2 3 2 0");
  EXPECT_EQ(lines_of(dir.read("out.AREAS.dat"))[3].substr(67, 30), "   1.00000   0.00000   0.00000");
  EXPECT_EQ(r.solid.facet_areas[0], 0.0);
  EXPECT_EQ(r.solid.facet_polygons[0], (std::vector<int>{1, 2}));
  const auto tri = lines_of(dir.read("out.gnuplot-triangulation-facets.xyz"));
  ASSERT_EQ(tri.size(), 1u + 4u + 3u * 4u + 2u);
  EXPECT_EQ(tri[13], "     0.000     0.000     0.000  #     2");
  const auto col = lines_of(dir.read("out.colored-surfaces.xyz"));
  ASSERT_EQ(col.size(), 1u + 4u + 2u * 7u + 2u);
  EXPECT_EQ(col[12], "     3.000     0.000     0.000    1  #     3");
  EXPECT_EQ(col[13], "     0.000     0.000     0.000    1  #     2");
}

namespace {

// Euler's count of a closed solid, and every facet polygon closed along edges.
void expect_closed_solid(const Solid& solid, const TempDir& dir, int F, int E, int V) {
  EXPECT_EQ(solid.facet_count, F);
  EXPECT_EQ(static_cast<int>(solid.edges.size()), E);
  EXPECT_EQ(static_cast<int>(solid.vertices.size()), V);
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
  const Areas r = run_edges_and_areas(dir, cube, corners);

  expect_closed_solid(r.solid, dir, 6, 12, 8);
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(r.solid.facet_areas[i], 4.0, 1e-12) << i;
  EXPECT_EQ(r.solid.facet_polygons[0], (std::vector<int>{0, 1, 3, 2}));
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
  const Areas r = run_edges_and_areas(dir, make_s_planes(normals), corners);

  expect_closed_solid(r.solid, dir, 14, 36, 24);
  for (size_t i = 0; i < 14; ++i)
    EXPECT_NEAR(r.solid.facet_areas[i], i < 6 ? 2.0 : 3.0 * std::sqrt(3.0), 1e-12) << i;
  EXPECT_EQ(area_field(dir, 7), "        5.1961524227");
}
