// The point cloud: vertices, edge division points, facet barycentres, and its copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export.hpp"
#include "test_support.hpp"
#include "textio/errors.hpp"

using namespace tavex;
using tavex::test::lines_of;
using tavex::test::TempDir;
using tavex::test::variables_in;

namespace {

// Unit cube [0, 1]^3. Edge 1 runs from (0,0,0) to (1,0,0); edge 3 from (1,1,0)
// back to (0,1,0), against the axis.
const double kCube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const char* const kEdges =
    " 1 2\n 2 3\n 3 4\n 1 4\n 5 6\n 6 7\n 7 8\n 5 8\n 1 5\n 2 6\n 3 7\n 4 8\n";
// Free form as written back by the facet stage, with a comma line for good measure.
const char* const kBarycentres =
    " 1.0000000000000000 0.50000000000000000 0.50000000000000000\n"
    " 0.0000000000000000 0.50000000000000000 0.50000000000000000\n"
    " 0.5, 1.0, 0.5\n"
    " 0.5 0.0 0.5\n"
    " 0.5 0.5 1.0\n"
    " 0.5 0.5 0.0\n";

Variables cube_in(const TempDir& dir) {
  Variables v = variables_in(dir.path());
  v.vertici.reserve_rows(8, 3);
  for (size_t r = 1; r <= 8; ++r)
    for (size_t c = 1; c <= 3; ++c) v.vertici(r, c) = kCube[r - 1][c - 1];
  v.num_vertici_global = 8;
  v.num_tot_edges_global = 12;
  v.num_piani_global = 6;
  dir.write("out.bound-vertices.dat", kEdges);
  dir.write("out.coordinates-baricenter-facets.xyz", kBarycentres);
  return v;
}

}  // namespace

TEST(Cloud, CubeInFourSegments) {
  TempDir dir;
  Variables v = cube_in(dir);
  dir.write("ordinato.txt", std::string(5000, 'x'));  // an older, longer copy is replaced
  solid_by_points(v, 4);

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
  EXPECT_EQ(v.console.take_memory(),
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
    Variables v = cube_in(dir);
    solid_by_points(v, c.n);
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

// The edge list and the barycentres must be there, whole and valid.
TEST(Cloud, MissingShortOrBadInputIsAReadError) {
  struct Case {
    const char* file;
    const char* content;  // nullptr: the file is removed
    const char* message_part;
  } cases[] = {
      {"out.bound-vertices.dat", nullptr, "out.bound-vertices.dat: cannot open"},
      {"out.bound-vertices.dat", " 1 2\n 2 3\n", "out.bound-vertices.dat, line 3"},
      {"out.bound-vertices.dat", " 1 2\n 2 9\n", "out.bound-vertices.dat, line 2"},
      {"out.bound-vertices.dat", " 1 2\n 2 x\n", "out.bound-vertices.dat, line 2"},
      {"out.coordinates-baricenter-facets.xyz", nullptr, "out.coordinates-baricenter-facets.xyz: cannot open"},
      {"out.coordinates-baricenter-facets.xyz", " 1 0.5 0.5\n 0 0.5\n",
       "out.coordinates-baricenter-facets.xyz, line 3"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Variables v = cube_in(dir);
    if (c.content) {
      dir.write(c.file, c.content);
    } else {
      std::filesystem::remove(dir / c.file);
    }
    try {
      solid_by_points(v, 2);
      ADD_FAILURE() << "no error for " << c.file;
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
    }
    EXPECT_FALSE(dir.exists("ordinato.txt"));
  }
}
