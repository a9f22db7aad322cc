// Pyramid volumes, total volume and beta per plane and per family.
#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "measures/measures.hpp"
#include "test_support.hpp"

using namespace tavex;
using namespace tavex::test;

namespace {

struct PlaneArea {
  int h, k, l;
  double esup;
  double area;
};

struct Point3 {
  double x, y, z;
};

// What volumes_compute reads: the families' plane counts, the planes, the 5-decimal vertices and the facet areas.
struct VolumeCase {
  Inputs inputs;
  Planes planes;
  Solid solid;
};

VolumeCase volume_case(const std::vector<Point3>& vertices, const std::vector<PlaneArea>& planes,
                       const std::vector<int>& gruppi) {
  VolumeCase c;
  for (const Point3& x : vertices) c.solid.vertices.push_back({x.x, x.y, x.z});
  std::vector<PlaneSpec> specs;
  for (const PlaneArea& p : planes) {
    specs.push_back({p.h, p.k, p.l, p.esup});
    c.solid.facet_areas.push_back(p.area);
  }
  c.planes = make_planes(specs);
  for (int g : gruppi) {
    Family f;
    f.plane_count = g;
    c.inputs.families.push_back(f);
  }
  return c;
}

Measures run_volumes(const TempDir& dir, const VolumeCase& c, std::string* console = nullptr) {
  StageEnv env(dir.path());
  Measures m = volumes_compute(c.inputs, c.planes, c.solid, env.dir, env.console);
  if (console) *console = env.console.take_memory();
  return m;
}

std::vector<std::string> tokens(const std::string& line) {
  std::istringstream s(line);
  std::vector<std::string> t;
  for (std::string w; s >> w;) t.push_back(w);
  return t;
}

// The beta column of out.beta_facets.dat after its header, checking the labels.
std::vector<std::string> beta_column(const TempDir& dir) {
  const auto lines = lines_of(dir.read("out.beta_facets.dat"));
  EXPECT_EQ(lines.at(0), " #  Label_facet             beta=S/V^{2/3}");
  std::vector<std::string> betas;
  for (size_t i = 1; i < lines.size(); ++i) {
    const auto t = tokens(lines[i]);
    EXPECT_EQ(t.size(), 2u) << lines[i];
    EXPECT_EQ(t.at(0), std::to_string(i));
    betas.push_back(t.at(1));
  }
  return betas;
}

const char* const kVolumeHeader = " #  Label_facet     volume_small_pyramid        FACETS       h(i)\n";

}  // namespace

TEST(Volumes, CubeOfEdgeTwo) {
  TempDir dir;
  std::vector<Point3> cube;
  for (double x : {1.0, -1.0})
    for (double y : {1.0, -1.0})
      for (double z : {1.0, -1.0}) cube.push_back({x, y, z});
  const VolumeCase vc = volume_case(cube,
            {{1, 0, 0, 1, 4}, {-1, 0, 0, 1, 4}, {0, 1, 0, 1, 4}, {0, -1, 0, 1, 4}, {0, 0, 1, 1, 4}, {0, 0, -1, 1, 4}},
            {4, 2});
  std::string console;
  const Measures m = run_volumes(dir, vc, &console);

  EXPECT_DOUBLE_EQ(m.volume, 8.0);
  EXPECT_EQ(dir.read("out.volume.dat"),
            std::string(kVolumeHeader) +
                "         1 =         1.3333333333       1       0       0        1.0000000000\n"
                "         2 =         1.3333333333      -1       0       0        1.0000000000\n"
                "         3 =         1.3333333333       0       1       0        1.0000000000\n"
                "         4 =         1.3333333333       0      -1       0        1.0000000000\n"
                "         5 =         1.3333333333       0       0       1        1.0000000000\n"
                "         6 =         1.3333333333       0       0      -1        1.0000000000\n"
                "\n"
                "         0 =         8.0000000000     TOTAL volume of the Solid\n"
                "         B =         0.0000000000        0.0000000000        0.0000000000"
                "  # = coordinate of the baricenter of the solid\n");
  // W comes from the power function, 3.9999999999999996, not from the exact 4.
  EXPECT_EQ(beta_column(dir), std::vector<std::string>(6, "1.0000000000000002"));
  // The measures handed on are the values printed.
  EXPECT_EQ(m.centre, (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(m.pyramid_volumes, std::vector<double>(6, 4.0 / 3));
  EXPECT_EQ(m.beta_planes, std::vector<double>(6, 1.0000000000000002));
  EXPECT_EQ(m.beta_families, (std::vector<double>{4 * 1.0000000000000002, 2 * 1.0000000000000002}));
  EXPECT_EQ(dir.read("out.groups.dat"), " 4  = gruppi (  1 )\n 2  = gruppi (  2 )\n");
  EXPECT_EQ(dir.read("out.beta_groups.dat"),
            " #  Facet_group_label      beta_facet_group\n"
            "         1                  4.0000000000\n"
            "         2                  2.0000000000\n");
  EXPECT_EQ(console,
            "  >>>>> out.volume.dat  :: Volume of the 'facets' and TOTAL volume of solid\n"
            "  >>>>> out.beta_facets.dat  :: Given label of facet ==> its beta=S/V^(2/3)\n"
            "  >>>>> out.groups.dat  :: Grouping the facets in the original groups (of Input file)\n"
            "  >>>>> out.beta_groups.dat  :: Given the group ==> I know the beta of the group\n"
            "\n");
}

// B = (0, 0, 2). The facet threshold is strict, the height is a distance, and the
// normal is made unit before the projection.
TEST(Volumes, FacetThresholdAndHeights) {
  TempDir dir;
  const VolumeCase vc = volume_case({{0, 0, 0}, {0, 0, 4}},
            {
                {0, 0, 1, 5, 3},       // h = 5 - 2
                {0, 0, 2, 1, 6},       // B outside the plane: h = |1 - 2|
                {1, 0, 0, 3, 1e-6},    // exactly at the threshold: a facet
                {0, 1, 0, 2, 0},       // no facet
                {0, -1, 0, 2, 9.9e-7}  // below the threshold: no pyramid, yet a beta
            },
            {5});
  std::string console;
  const Measures m = run_volumes(dir, vc, &console);

  EXPECT_EQ(dir.read("out.volume.dat"),
            std::string(kVolumeHeader) +
                "         1 =         3.0000000000       0       0       1        3.0000000000\n"
                "         2 =         2.0000000000       0       0       2        1.0000000000\n"
                "         3 =         0.0000010000       1       0       0        3.0000000000\n"
                "         4 =         0.0000000000       0       1       0        0.0000000000\n"
                "         5 =         0.0000000000       0      -1       0        0.0000000000\n"
                "\n"
                "         0 =         5.0000010000     TOTAL volume of the Solid\n"
                "         B =         0.0000000000        0.0000000000        2.0000000000"
                "  # = coordinate of the baricenter of the solid\n");
  EXPECT_EQ(m.volume, 3.0 + 2.0 + 1e-6 * 3.0 / 3);
  const auto betas = beta_column(dir);
  ASSERT_EQ(betas.size(), 5u);
  EXPECT_EQ(betas[3], "0.0000000000000000");
  EXPECT_GT(std::stod(betas[4]), 0.0);
}

// Families own consecutive runs of planes; their beta is a sum. vol_tot = 1 makes
// W = 1 and every beta equal to its area.
TEST(Volumes, FamiliesSumConsecutivePlaneRuns) {
  TempDir dir;
  const VolumeCase vc = volume_case({{0, 0, 0}, {0, 0, 2}}, {{0, 0, 1, 2, 1.5}, {0, 0, -1, 0, 0.75}, {1, 0, 0, 1, 0.75}}, {2, 1});
  std::string console;
  const Measures m = run_volumes(dir, vc, &console);

  EXPECT_EQ(m.volume, 1.0);
  EXPECT_EQ(beta_column(dir), (std::vector<std::string>{"1.5000000000000000", "0.75000000000000000",
                                                        "0.75000000000000000"}));
  EXPECT_EQ(dir.read("out.beta_groups.dat"),
            " #  Facet_group_label      beta_facet_group\n"
            "         1                  2.2500000000\n"
            "         2                  0.7500000000\n");
}

// No vertex and no facet: B is 0/0 and W is 0; the non-finite values are written
// and the stage ends normally.
TEST(Volumes, NoVertexNoFacetGivesNonFiniteValues) {
  TempDir dir;
  const VolumeCase vc = volume_case({}, {{1, 0, 0, 1, 0}, {-1, 0, 0, 1, 5e-7}}, {2});
  Measures m;
  ASSERT_NO_THROW(m = run_volumes(dir, vc));

  EXPECT_EQ(m.volume, 0.0);
  const auto lines = lines_of(dir.read("out.volume.dat"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "         1 =         0.0000000000       1       0       0        0.0000000000");
  EXPECT_EQ(lines[5],
            "         B =                  NaN                 NaN                 NaN"
            "  # = coordinate of the baricenter of the solid");
  EXPECT_EQ(beta_column(dir), (std::vector<std::string>{"NaN", "Infinity"}));
  EXPECT_EQ(lines_of(dir.read("out.beta_groups.dat")).at(1), "         1" + std::string(27, ' ') + "NaN");
}
