// Pyramid volumes, total volume and beta per plane and per family.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "measures/measures.hpp"
#include "test_support.hpp"

using namespace tavex;
using tavex::test::lines_of;
using tavex::test::TempDir;
using tavex::test::variables_in;

namespace {

struct Plane {
  int h, k, l;
  double esup;
  double area;
};

struct Point3 {
  double x, y, z;
};

void set_solid(Variables& v, const std::vector<Point3>& vertices, const std::vector<Plane>& planes,
               const std::vector<int>& gruppi) {
  v.vertici.reserve_rows(vertices.size(), 3);
  for (size_t r = 0; r < vertices.size(); ++r) {
    v.vertici(r + 1, 1) = vertices[r].x;
    v.vertici(r + 1, 2) = vertices[r].y;
    v.vertici(r + 1, 3) = vertices[r].z;
  }
  v.num_vertici_global = static_cast<int>(vertices.size());
  const size_t M = planes.size();
  v.normali.reserve_rows(M, 3);
  v.esup.reserve_rows(M);
  v.modulus_nor.reserve_rows(M);
  v.area_facet.reserve_rows(M);
  for (size_t i = 1; i <= M; ++i) {
    const Plane& p = planes[i - 1];
    v.normali(i, 1) = p.h;
    v.normali(i, 2) = p.k;
    v.normali(i, 3) = p.l;
    v.esup(i) = p.esup;
    v.modulus_nor(i) = std::sqrt(static_cast<double>(p.h * p.h + p.k * p.k + p.l * p.l));
    v.area_facet(i) = p.area;
  }
  v.gruppi.reserve_rows(gruppi.size());
  for (size_t k = 1; k <= gruppi.size(); ++k) v.gruppi(k) = gruppi[k - 1];
}

// Splitting on runs of whitespace lets a test check the values in a line without depending on
// column widths.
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
  Variables v = variables_in(dir.path());
  std::vector<Point3> cube;
  for (double x : {1.0, -1.0})
    for (double y : {1.0, -1.0})
      for (double z : {1.0, -1.0}) cube.push_back({x, y, z});
  set_solid(v, cube,
            {{1, 0, 0, 1, 4}, {-1, 0, 0, 1, 4}, {0, 1, 0, 1, 4}, {0, -1, 0, 1, 4}, {0, 0, 1, 1, 4}, {0, 0, -1, 1, 4}},
            {4, 2});
  volumes_compute(v);

  EXPECT_DOUBLE_EQ(v.vol_tot, 8.0);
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
  EXPECT_EQ(dir.read("out.groups.dat"), " 4  = gruppi (  1 )\n 2  = gruppi (  2 )\n");
  EXPECT_EQ(dir.read("out.beta_groups.dat"),
            " #  Facet_group_label      beta_facet_group\n"
            "         1                  4.0000000000\n"
            "         2                  2.0000000000\n");
  EXPECT_EQ(v.console.take_memory(),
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
  Variables v = variables_in(dir.path());
  set_solid(v, {{0, 0, 0}, {0, 0, 4}},
            {
                {0, 0, 1, 5, 3},       // h = 5 - 2
                {0, 0, 2, 1, 6},       // B outside the plane: h = |1 - 2|
                {1, 0, 0, 3, 1e-6},    // exactly at the threshold: a facet
                {0, 1, 0, 2, 0},       // no facet
                {0, -1, 0, 2, 9.9e-7}  // below the threshold: no pyramid, yet a beta
            },
            {5});
  volumes_compute(v);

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
  EXPECT_EQ(v.vol_tot, 3.0 + 2.0 + 1e-6 * 3.0 / 3);
  const auto betas = beta_column(dir);
  ASSERT_EQ(betas.size(), 5u);
  EXPECT_EQ(betas[3], "0.0000000000000000");
  EXPECT_GT(std::stod(betas[4]), 0.0);
}

// Families own consecutive runs of planes; their beta is a sum. vol_tot = 1 makes
// W = 1 and every beta equal to its area.
TEST(Volumes, FamiliesSumConsecutivePlaneRuns) {
  TempDir dir;
  Variables v = variables_in(dir.path());
  set_solid(v, {{0, 0, 0}, {0, 0, 2}}, {{0, 0, 1, 2, 1.5}, {0, 0, -1, 0, 0.75}, {1, 0, 0, 1, 0.75}}, {2, 1});
  volumes_compute(v);

  EXPECT_EQ(v.vol_tot, 1.0);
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
  Variables v = variables_in(dir.path());
  set_solid(v, {}, {{1, 0, 0, 1, 0}, {-1, 0, 0, 1, 5e-7}}, {2});
  ASSERT_NO_THROW(volumes_compute(v));

  EXPECT_EQ(v.vol_tot, 0.0);
  const auto lines = lines_of(dir.read("out.volume.dat"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "         1 =         0.0000000000       1       0       0        0.0000000000");
  EXPECT_EQ(lines[5],
            "         B =                  NaN                 NaN                 NaN"
            "  # = coordinate of the baricenter of the solid");
  EXPECT_EQ(beta_column(dir), (std::vector<std::string>{"NaN", "Infinity"}));
  EXPECT_EQ(lines_of(dir.read("out.beta_groups.dat")).at(1), "         1" + std::string(27, ' ') + "NaN");
}
