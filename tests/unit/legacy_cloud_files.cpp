// The point cloud: vertices, edge division points, facet barycentres, and its copy.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "io/errors.hpp"
#include "legacy/legacy.hpp"
#include "test_support.hpp"

using namespace tavex;
using namespace tavex::test;

namespace {

// Unit cube [0, 1]^3. Edge 1 runs from (0,0,0) to (1,0,0); edge 3 from (1,1,0)
// back to (0,1,0), against the axis.
const double kCube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const int kEdges[12][2] = {{1, 2}, {2, 3}, {3, 4}, {1, 4}, {5, 6}, {6, 7}, {7, 8}, {5, 8}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
// The face centres, one per plane, and a seventh plane touching in one point: only the planes that carry a facet
// give a point.
const std::array<double, 3> kBarycentres[7] = {{1, 0.5, 0.5}, {0, 0.5, 0.5}, {0.5, 1, 0.5}, {0.5, 0, 0.5},
                                               {0.5, 0.5, 1}, {0.5, 0.5, 0}, {9, 9, 9}};

// The cube as the cloud reads it: the printed vertices, the edges in this order, which planes carry a facet
// (a polygon) and the legacy barycentres.
struct Cube {
  Polyhedron solid;
  LegacyMeasures measures;
  void carries_facet(size_t q, bool facet) {
    Facet& f = solid.facets[q];
    if (facet == !f.polygon.empty()) return;
    f.polygon = facet ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{};
    solid.facet_count += facet ? 1 : -1;
  }
};

Cube cube() {
  Cube c;
  for (const auto& x : kCube) c.solid.vertices.push_back({x[0], x[1], x[2]});
  c.solid.printed_vertices = c.solid.vertices;
  for (const auto& e : kEdges) c.solid.edges.push_back({e[0] - 1, e[1] - 1});
  c.solid.facets.resize(7);
  for (const auto& b : kBarycentres) c.measures.facet_barycentres.push_back(b);
  for (size_t q = 0; q < 6; ++q) c.carries_facet(q, true);
  return c;
}

std::string run_cloud(const TempDir& dir, const Cube& c, int n, unsigned threads = 1) {
  StageEnv env(dir.path());
  write_cloud_files(c.solid, c.measures, n, env.dir, env.console, threads);
  return env.console.take();
}

}  // namespace

TEST(Cloud, CubeInFourSegments) {
  TempDir dir;
  dir.write("ordinato.txt", std::string(5000, 'x'));  // an older, longer copy is replaced
  const std::string console = run_cloud(dir, cube(), 4);

  const std::string cloud = dir.read("out.solid_by_points.xyz");
  const auto lines = lines_of(cloud);
  ASSERT_EQ(lines.size(), 8u + 12u * 3u + 6u);
  for (const auto& l : lines) EXPECT_EQ(l.size(), 60u) << l;
  EXPECT_EQ(lines[0], "        0.0000000000        0.0000000000        0.0000000000");
  EXPECT_EQ(lines[6], "        1.0000000000        1.0000000000        1.0000000000");
  EXPECT_EQ(lines[8], "        0.2500000000        0.0000000000        0.0000000000");
  EXPECT_EQ(lines[9], "        0.5000000000        0.0000000000        0.0000000000");
  EXPECT_EQ(lines[10], "        0.7500000000        0.0000000000        0.0000000000");
  EXPECT_EQ(lines[14], "        0.7500000000        1.0000000000        0.0000000000");
  EXPECT_EQ(lines[16], "        0.2500000000        1.0000000000        0.0000000000");
  EXPECT_EQ(lines[43], "        0.0000000000        1.0000000000        0.7500000000");  // edge 4 8
  EXPECT_EQ(lines[44], "        1.0000000000        0.5000000000        0.5000000000");
  EXPECT_EQ(lines[46], "        0.5000000000        1.0000000000        0.5000000000");
  EXPECT_EQ(lines[49], "        0.5000000000        0.5000000000        0.0000000000");
  EXPECT_EQ(dir.read("ordinato.txt"), cloud);
  EXPECT_EQ(console,
            "  >>>>> out.solid_by_points.xyz  == ordinato.txt :: solid by several points (for COMSOL -> mesh -> "
            "import in COMSOL)\n\n");
}

// n - 1 points per edge; none for n = 1 or below.
TEST(Cloud, SegmentCounts) {
  struct Case {
    int n;
    size_t lines;
  } cases[] = {{1, 14}, {0, 14}, {-3, 14}, {2, 8 + 12 + 6}, {5, 8 + 48 + 6}};
  for (const auto& c : cases) {
    TempDir dir;
    run_cloud(dir, cube(), c.n);
    const auto lines = lines_of(dir.read("out.solid_by_points.xyz"));
    ASSERT_EQ(lines.size(), c.lines) << "n = " << c.n;
    // Right after the vertices: the midpoint of edge 1 for n = 2, the first barycentre without edge points.
    EXPECT_EQ(lines[8], c.n == 2   ? "        0.5000000000        0.0000000000        0.0000000000"
                        : c.n == 5 ? "        0.2000000000        0.0000000000        0.0000000000"
                                   : "        1.0000000000        0.5000000000        0.5000000000")
        << "n = " << c.n;
    EXPECT_EQ(dir.read("ordinato.txt"), dir.read("out.solid_by_points.xyz"));
  }
}

// A barycentre is listed for the planes that carry a facet (the polyhedron decides), whatever their legacy area.
TEST(Cloud, BarycentresOfFacetsOnly) {
  TempDir dir;
  Cube s = cube();
  s.carries_facet(0, false);
  s.carries_facet(6, true);
  run_cloud(dir, s, 1);
  const auto lines = lines_of(dir.read("out.solid_by_points.xyz"));
  ASSERT_EQ(lines.size(), 8u + 6u);
  EXPECT_EQ(lines[8], "        0.0000000000        0.5000000000        0.5000000000");
  EXPECT_EQ(lines[13], "        9.0000000000        9.0000000000        9.0000000000");
}

// The cloud and its copy are written side by side and put in place together: a copy that cannot be written is a
// file error that leaves the old cloud as it was, and no temporary file.
TEST(Cloud, FailedCopyLeavesTheOldPair) {
  TempDir dir;
  dir.write("out.solid_by_points.xyz", "old cloud\n");
  std::filesystem::create_directory(dir / "ordinato.txt");
  try {
    run_cloud(dir, cube(), 2);
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("ordinato.txt: cannot open for writing"), std::string::npos) << e.what();
  }
  EXPECT_EQ(dir.read("out.solid_by_points.xyz"), "old cloud\n");
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_TRUE(e.path().filename() == "out.solid_by_points.xyz" || e.path().filename() == "ordinato.txt")
        << "left behind: " << e.path();
}

// Edges formatted in pieces on several threads give the same bytes.
TEST(Cloud, ThreadsKeepEveryByte) {
  TempDir one, many;
  run_cloud(one, cube(), 3000, 1);
  run_cloud(many, cube(), 3000, 15);
  EXPECT_TRUE(one.read("out.solid_by_points.xyz") == many.read("out.solid_by_points.xyz"));
  EXPECT_TRUE(one.read("ordinato.txt") == many.read("ordinato.txt"));
  EXPECT_EQ(lines_of(many.read("ordinato.txt")).size(), 8u + 12u * 2999u + 6u);
}
