// Edges: the pair rule of build_polyhedron, their lengths and directions, and the three edge files.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/errors.hpp"
#include "legacy/legacy.hpp"
#include "tavex/measures.hpp"
#include "test_support.hpp"
#include "wulff_topology_fixture.hpp"

using namespace tavex;
using namespace tavex::test;

namespace {

struct EdgeRun {
  Polyhedron solid;
  std::string console;
};

EdgeRun run_edges(const TempDir& dir, const Planes& planes, const std::vector<Corner>& corners) {
  StageEnv env(dir.path());
  EdgeRun r{solid_of(planes, corners), {}};
  write_edge_files(planes, r.solid, legacy_measures(Inputs{}, planes, r.solid), env.dir, env.console);
  r.console = env.console.take();
  return r;
}

const std::vector<std::array<int, 3>> kCubeNormals = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0},
                                                      {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// The cube's corners in the vertex stage's order, on planes i < j < k.
std::vector<Corner> cube_vertices() {
  std::vector<Corner> out;
  for (int i : {1, 2}) {
    for (int j : {3, 4}) {
      for (int k : {5, 6}) {
        out.push_back({{i == 1 ? 1.0 : -1.0, j == 3 ? 1.0 : -1.0, k == 5 ? 1.0 : -1.0}, {i, j, k}});
      }
    }
  }
  return out;
}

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

// Pairs sharing one, two and three planes; vertices with fewer planes than the
// P columns of out.gnuplot.xyz (padded with zeros, which never match).
TEST(DetermineEdges, SharedPlanesRuleAndAllThreeFiles) {
  TempDir dir;
  const EdgeRun r = run_edges(dir, make_s_planes({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}),
                          {
                              {{0, 0, 0}, {1, 2, 3}},
                              {{0.33333, 0, 0}, {1, 4}},
                              {{3, 4, 0}, {3, 2, 1}},
                              {{0, 1, 0}, {4, 2}},
                              {{0.33333, 1, 1}, {1, 4}},
                          });

  EXPECT_EQ(r.solid.edges, (std::vector<std::array<int, 2>>{{0, 2}, {1, 4}}));
  EXPECT_EQ(lists_of(r.solid.edge_planes), (std::vector<std::vector<int>>{{1, 2, 3}, {1, 4}}));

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
  EXPECT_EQ(r.console, console_lines(2));
}

TEST(DetermineEdges, CubeHasTwelveAxisEdges) {
  TempDir dir;
  const EdgeRun r = run_edges(dir, make_s_planes(kCubeNormals), cube_vertices());

  EXPECT_EQ(r.solid.edges.size(), 12u);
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
    auto corners = cube_vertices();
    corners.resize(static_cast<size_t>(V));
    for (const char* f : {"out.gnuplot.xyz", "out.bound-vertices.dat", "out.edges_length.dat"})
      dir.write(f, "old content\n");
    const EdgeRun r = run_edges(dir, make_s_planes(kCubeNormals), corners);
    EXPECT_TRUE(r.solid.edges.empty());
    EXPECT_EQ(dir.read("out.gnuplot.xyz"), "");
    EXPECT_EQ(dir.read("out.bound-vertices.dat"), "");
    EXPECT_EQ(dir.read("out.edges_length.dat"), kLengthsHeader);
    EXPECT_EQ(r.console, console_lines(0));
  }
}

// The plane columns of out.gnuplot.xyz are as wide as the longest plane list, and at least three.
TEST(DetermineEdges, PlaneColumnsFollowTheLongestList) {
  TempDir dir;
  const EdgeRun r = run_edges(dir, make_s_planes({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {1, 1, 0}}),
                              {{{0, 0, 0}, {1, 2, 3, 4, 5}}, {{1, 0, 0}, {2, 3}}, {{0, 1, 0}, {4}}});
  EXPECT_EQ(lines_of(dir.read("out.gnuplot.xyz"))[0],
            " 0.0000000000000000 0.0000000000000000 0.0000000000000000  #  1 2 3 0 0 0");
  TempDir two;
  run_edges(two, make_s_planes({{1, 0, 0}, {0, 1, 0}}), {{{0, 0, 0}, {1, 2}}, {{0, 0, 1}, {2, 1}}});
  EXPECT_EQ(lines_of(two.read("out.gnuplot.xyz"))[0],
            " 0.0000000000000000 0.0000000000000000 0.0000000000000000  #  1 1 2 0");
}

// The direction is the cross product of the first two shared planes' indices in 32-bit integer arithmetic: it
// wraps instead of failing.
TEST(DetermineEdges, DirectionWrapsLikeThirtyTwoBitIntegers) {
  TempDir dir;
  Planes planes = make_s_planes({{0, 1, 0}, {0, 0, 1}});
  planes.planes[0].hkl = {0, INT_MAX, 0};
  planes.planes[1].hkl = {0, 0, INT_MAX};
  const Polyhedron solid = solid_of(planes, {{{0, 0, 0}, {1, 2}}, {{1, 0, 0}, {1, 2}}});
  const LegacyMeasures m = legacy_measures(Inputs{}, planes, solid);
  ASSERT_EQ(m.edge_directions.size(), 1u);
  EXPECT_EQ(m.edge_directions[0], (Hkl{1, 0, 0}));  // (2^31 - 1)^2 = 1 modulo 2^32
  EXPECT_EQ(m.edge_lengths[0], 1.0);
}
