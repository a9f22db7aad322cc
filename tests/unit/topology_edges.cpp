// Edges: the load of the vertex list, the pair rule and the three edge files.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "textio/errors.hpp"
#include "textio/fixed_format.hpp"
#include "textio/free_format.hpp"
#include "topology/topology.hpp"

using namespace tavex;
using tavex::test::lines_of;
using tavex::test::TempDir;
using tavex::test::set_s_planes;
using tavex::test::variables_in;

namespace {

struct VertexLine {
  int label;
  std::array<double, 3> x;
  std::vector<int> planes;
};

// A vertex list in the layout the vertex stage writes.
std::string vertex_file(const std::vector<VertexLine>& lines) {
  static const Format head("(i5,4x,3f13.5,'     x ',i2,8x)");
  static const Format label("(3x,i4)");
  OutFile o;
  free_line(o, "#Vertex       x            y            z       number_facets       Facet_labels");
  for (const auto& l : lines) {
    head.write(o, {l.label, l.x[0], l.x[1], l.x[2], static_cast<int>(l.planes.size())}, false);
    for (int p : l.planes) label.write(o, {p}, false);
    o.put('\n');
  }
  return o.take_memory();
}

void run_edges(Variables& v, int V, int P) {
  v.vertici.reserve_rows(static_cast<size_t>(V), 3);
  v.facets_vertex.reserve_rows(static_cast<size_t>(V), static_cast<size_t>(P));
  determine_edges(v, V, P);
}

// Plane labels count from 1 in this order, so opposite faces are 1 and 2, 3 and 4, 5 and 6.
// cube_vertices relies on that when it picks coordinate signs.
const std::vector<std::array<int, 3>> kCubeNormals = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0},
                                                      {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// The cube's corners in the vertex stage's order, on planes i < j < k.
std::vector<VertexLine> cube_vertices() {
  std::vector<VertexLine> out;
  int label = 0;
  for (int i : {1, 2}) {
    for (int j : {3, 4}) {
      for (int k : {5, 6}) {
        out.push_back({++label, {i == 1 ? 1.0 : -1.0, j == 3 ? 1.0 : -1.0, k == 5 ? 1.0 : -1.0}, {i, j, k}});
      }
    }
  }
  return out;
}

// Four lines, which is why the cube test finds its first entry at lines[4].
const char* const kLengthsHeader =
    " # This list the length of the edges with extremal vertices the ones with labels P1 and P2\n"
    " # It also lists the number of facets that create the edges along with the facets' labels\n"
    " # Line 2 of each entry reports the cartesian coordinates of the direction of the edges\n"
    " #       P1         P2       Length          Facets                Labels_common_facets  || Direction\n";

std::string console_lines(int edges) {
  return "  >>>>> out.gnuplot.xyz :: for gnuplot of the solid\n"
         "  >>>>> out.edges_length.dat :: I know the points extrema of the edges and Tell the edge length { " +
         std::to_string(edges) +
         "  edges}\n"
         "  >>>>> out.bound-vertices.dat :: Just list of labels of vertices bounded by edges\n";
}

}  // namespace

// Pairs sharing one, two and three planes; file labels that disagree with the
// line position; vertices whose empty slots would "match" if zeros counted.
TEST(DetermineEdges, SharedPlanesRuleAndAllThreeFiles) {
  TempDir dir;
  auto v = variables_in(dir.path());
  set_s_planes(v, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}});
  dir.write("out.vertices.dat", vertex_file({
                                    {7, {0, 0, 0}, {1, 2, 3}},
                                    {7, {0.33333, 0, 0}, {1, 4}},
                                    {3, {3, 4, 0}, {3, 2, 1}},
                                    {1, {0, 1, 0}, {4, 2}},
                                    {9, {0.33333, 1, 1}, {1, 4}},
                                }));
  run_edges(v, 5, 3);

  EXPECT_EQ(v.num_tot_edges_global, 2);
  EXPECT_EQ(v.vertici(2, 1), 0.33333);
  EXPECT_EQ(v.vertici(3, 2), 4.0);
  const int row4[] = {4, 2, 0};
  for (size_t c = 1; c <= 3; ++c) EXPECT_EQ(v.facets_vertex(4, c), row4[c - 1]) << c;

  EXPECT_EQ(dir.read("out.bound-vertices.dat"), " 1 3\n 2 5\n");
  EXPECT_EQ(dir.read("out.gnuplot.xyz"),
            " 0.0000000000000000 0.0000000000000000 0.0000000000000000  #  1 1 2 3\n"
            " 3.0000000000000000 4.0000000000000000 0.0000000000000000  #  3 1 2 3\n"
            "\n\n"
            " 0.33333000000000002 0.0000000000000000 0.0000000000000000  #  2 1 4 0\n"
            " 0.33333000000000002 1.0000000000000000 1.0000000000000000  #  5 1 4 0\n"
            "\n\n");
  // Three shared planes: all three listed, the direction from the first two in
  // the first vertex's order, (1 0 0) x (0 1 0), not from vertex 3's (0 0 1) x (0 1 0).
  EXPECT_EQ(dir.read("out.edges_length.dat"),
            std::string(kLengthsHeader) +
                "         1         3        5.0000000000         x       3   ==    1 2 3\n"
                "                          #    0 0 1  === Direction\n"
                "         2         5        1.4142135624         x       2   ==    1 4\n"
                "                          #    0 -1 1  === Direction\n");
  EXPECT_EQ(v.console.take_memory(), console_lines(2));
}

TEST(DetermineEdges, CubeHasTwelveAxisEdges) {
  TempDir dir;
  auto v = variables_in(dir.path());
  set_s_planes(v, kCubeNormals);
  dir.write("out.vertices.dat", vertex_file(cube_vertices()));
  run_edges(v, 8, 3);

  EXPECT_EQ(v.num_tot_edges_global, 12);
  EXPECT_EQ(dir.read("out.bound-vertices.dat"),
            " 1 2\n 1 3\n 1 5\n 2 4\n 2 6\n 3 4\n 3 7\n 4 8\n 5 6\n 5 7\n 6 8\n 7 8\n");
  const auto lines = lines_of(dir.read("out.edges_length.dat"));
  ASSERT_EQ(lines.size(), 4u + 24u);
  for (size_t e = 0; e < 12; ++e) {
    const std::string& entry = lines[4 + 2 * e];
    EXPECT_EQ(entry.substr(20, 20), "        2.0000000000") << entry;
    EXPECT_EQ(entry.substr(53, 5), "    2") << entry;
    int d[3];
    ASSERT_EQ(std::sscanf(lines[5 + 2 * e].c_str(), " #  %d %d %d", &d[0], &d[1], &d[2]), 3);
    EXPECT_EQ((d[0] != 0) + (d[1] != 0) + (d[2] != 0), 1) << lines[5 + 2 * e];
    EXPECT_EQ(std::abs(d[0] + d[1] + d[2]), 1) << lines[5 + 2 * e];
  }
  EXPECT_EQ(lines[5], "                          #    0 0 1  === Direction");  // planes 1 and 3
  EXPECT_EQ(lines_of(dir.read("out.gnuplot.xyz")).size(), 12u * 4u);
}

// No pair with two shared planes: header only, every file replaced.
TEST(DetermineEdges, NoEdgesLeavesHeaderOnly) {
  for (int V : {0, 1}) {
    TempDir dir;
    auto v = variables_in(dir.path());
    set_s_planes(v, kCubeNormals);
    auto corners = cube_vertices();
    corners.resize(static_cast<size_t>(V));
    dir.write("out.vertices.dat", vertex_file(corners));
    for (const char* f : {"out.gnuplot.xyz", "out.bound-vertices.dat", "out.edges_length.dat"})
      dir.write(f, "old content\n");
    v.num_tot_edges_global = 99;
    run_edges(v, V, 3);
    EXPECT_EQ(v.num_tot_edges_global, 0);
    EXPECT_EQ(dir.read("out.gnuplot.xyz"), "");
    EXPECT_EQ(dir.read("out.bound-vertices.dat"), "");
    EXPECT_EQ(dir.read("out.edges_length.dat"), kLengthsHeader);
    EXPECT_EQ(v.console.take_memory(), console_lines(0));
  }
}

TEST(DetermineEdges, MalformedVertexListIsAReadError) {
  const std::string header = "#Vertex\n";
  struct Case {
    const char* what;
    std::string content;
    const char* message;
  } cases[] = {
      {"more labels than P", header + "1 0 0 0 x 3 1 3 5\n2 1 1 1 x 4 1 2 3 4\n",
       "tavex: out.vertices.dat, line 3: expected a plane count from 0 to 3, found 4"},
      {"a label naming no plane", header + "1 0 0 0 x 3 1 3 7\n2 1 1 1 x 3 1 2 3\n",
       "tavex: out.vertices.dat, line 2: expected a plane label from 1 to 6, found 7"},
      {"a label twice", header + "1 0 0 0 x 3 1 3 3\n2 1 1 1 x 3 1 2 3\n",
       "tavex: out.vertices.dat, line 2: plane label 3 listed twice"},
      {"a coordinate that is no number", header + "1 0 zero 0 x 3 1 3 5\n2 1 1 1 x 3 1 2 3\n",
       "tavex: out.vertices.dat, line 2: expected a real for y, found 'zero'"},
      {"fewer lines than V", header + "1 0 0 0 x 3 1 3 5\n", "tavex: out.vertices.dat, line 3: expected"},
      {"no header", "", "tavex: out.vertices.dat, line 1: expected"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    auto v = variables_in(dir.path());
    set_s_planes(v, kCubeNormals);
    dir.write("out.vertices.dat", c.content);
    std::string message = "(no error)";
    try {
      run_edges(v, 2, 3);
    } catch (const FileError& e) {
      message = e.what();
    }
    EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message) << c.what << ": " << message;
  }
  TempDir dir;
  auto v = variables_in(dir.path());
  EXPECT_THROW(run_edges(v, 0, 3), FileError);  // no vertex list at all
}
