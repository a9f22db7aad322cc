// The point cloud: vertices, edge division points, facet barycentres, and its copy.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "export/export.hpp"
#include "test_support.hpp"
#include "io/errors.hpp"
#include "topology_fixture.hpp"

using namespace tavex;
using namespace tavex::test;

namespace {

// Unit cube [0, 1]^3. Edge 1 runs from (0,0,0) to (1,0,0); edge 3 from (1,1,0)
// back to (0,1,0), against the axis.
const double kCube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const char* const kEdges =
    " 1 2\n 2 3\n 3 4\n 1 4\n 5 6\n 6 7\n 7 8\n 5 8\n 1 5\n 2 6\n 3 7\n 4 8\n";
// The face centres, one per plane, and a seventh plane touching in one point
// (area 0): only facets above the threshold give a point.
const std::array<double, 3> kBarycentres[7] = {{1, 0.5, 0.5}, {0, 0.5, 0.5}, {0.5, 1, 0.5}, {0.5, 0, 0.5},
                                               {0.5, 0.5, 1}, {0.5, 0.5, 0}, {9, 9, 9}};

Solid cube() {
  Solid s;
  for (const auto& x : kCube) s.vertices.push_back({x[0], x[1], x[2]});
  s.edges = edges_of(kEdges);
  for (const auto& b : kBarycentres) s.facet_barycentres.push_back(b);
  s.facet_areas = {1, 1, 1, 1, 1, 1, 0};
  s.facet_counted = {1, 1, 1, 1, 1, 1, 0};
  s.facet_count = 6;
  return s;
}

std::string run_cloud(const TempDir& dir, const Solid& solid, int n) {
  StageEnv env(dir.path());
  solid_by_points(solid, n, env.dir, env.console);
  return env.console.take_memory();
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

// A barycentre is listed for the planes counted as facets (areas_compute decides, on the vertices as computed),
// whatever their printed area.
TEST(Cloud, BarycentresOfCountedFacetsOnly) {
  TempDir dir;
  Solid s = cube();
  s.facet_counted[0] = 0;
  s.facet_counted[6] = 1;
  run_cloud(dir, s, 1);
  const auto lines = lines_of(dir.read("out.solid_by_points.xyz"));
  ASSERT_EQ(lines.size(), 8u + 6u);
  EXPECT_EQ(lines[8], "        0.0000000000        0.5000000000        0.5000000000");
  EXPECT_EQ(lines[13], "        9.0000000000        9.0000000000        9.0000000000");
}

TEST(Cloud, FailedCopyIsAFileError) {
  TempDir dir;
  std::filesystem::create_directory(dir / "ordinato.txt");
  try {
    run_cloud(dir, cube(), 2);
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("ordinato.txt: cannot copy out.solid_by_points.xyz"), std::string::npos)
        << e.what();
  }
}
