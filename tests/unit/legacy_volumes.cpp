// Pyramid volumes, total volume and beta per plane and per family: the legacy measures on the printed vertices,
// and the four files written from them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "legacy/legacy.hpp"
#include "tavex/measures.hpp"
#include "test_support.hpp"
#include "wulff_vertices_fixture.hpp"

using namespace tavex;
using namespace tavex::test;

namespace {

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

Inputs families_of(const std::vector<int>& plane_counts) {
  Inputs inputs;
  for (int g : plane_counts) {
    Family f;
    f.plane_count = g;
    inputs.families.push_back(f);
  }
  return inputs;
}

// The measure files of `m`, and the console they printed (the aspect-ratio block left out).
std::string write_files(const TempDir& dir, const Inputs& inputs, const Planes& planes, const LegacyMeasures& m) {
  StageEnv env(dir.path());
  write_measure_files(inputs, planes, m, env.dir, env.console);
  const std::string console = env.console.take();
  return console.substr(0, console.find("  >>>>> out.AR.dat"));
}

// A polyhedron set up by hand: the vertices (printed as given) and, per plane, the triangle its walk goes round
// (1-based labels; none: no vertex on the plane).
Polyhedron triangles(const std::vector<Vec3>& vertices, const std::vector<std::vector<int>>& facets) {
  Polyhedron p;
  p.vertices = vertices;
  p.printed_vertices = vertices;
  for (size_t v = 0; v < vertices.size(); ++v) p.vertex_planes.push_back(std::vector<int>{});
  for (const auto& t : facets) {
    Facet f;
    if (!t.empty()) {
      f.walk = {t[0], t[1], t[2], t[0]};
      f.walk_found = 3;
      for (int k : t) f.vertices.push_back(k - 1);
      f.polygon = f.vertices;
      ++p.facet_count;
    }
    p.facets.push_back(f);
  }
  return p;
}

// Vertices (0, 0, 0), (0, 0, 4), then triangles and their mirror images through (0, 0, 2), so that the mean of
// the vertices is B = (0, 0, 2) exactly; planes 1, 2, 3 and 5 go round triangles of area 3, 6, about 1e-6 and
// 5e-7, plane 4 has no vertex.
struct ThresholdCase {
  Planes planes;
  Polyhedron solid;
};

ThresholdCase threshold_case() {
  std::vector<Vec3> v = {{0, 0, 0}, {0, 0, 4}};
  const std::vector<std::array<Vec3, 3>> tri = {
      {{{0, 0, 1}, {2, 0, 1}, {0, 3, 1}}},
      {{{0, 0, 1.5}, {4, 0, 1.5}, {0, 3, 1.5}}},
      {{{1, 1, 0.5}, {1.0009765625, 1, 0.5}, {1, 1.001953125, 0.5}}},  // legs 2^-10 and 2^-9: area 2^-20
      {{{1, 1, 0.25}, {1.0009765625, 1, 0.25}, {1, 1.0009765625, 0.25}}},  // 2^-21
  };
  std::vector<std::vector<int>> facets;
  for (const auto& t : tri) {
    std::vector<int> labels;
    for (const Vec3& x : t) {
      v.push_back(x);
      labels.push_back(static_cast<int>(v.size()));
    }
    facets.push_back(labels);
    for (const Vec3& x : t) v.push_back({-x[0], -x[1], 4 - x[2]});
  }
  facets.insert(facets.begin() + 3, std::vector<int>{});
  return {make_planes({{0, 0, 1, 5}, {0, 0, 2, 1}, {1, 0, 0, 3}, {0, 1, 0, 2}, {0, -1, 0, 2}}), triangles(v, facets)};
}

}  // namespace

TEST(Volumes, CubeOfEdgeTwo) {
  TempDir dir;
  const Planes cube = cube_planes();
  const Polyhedron p = build_polyhedron(cube, triple_loop_records(cube));
  const Inputs inputs = families_of({4, 2});
  const LegacyMeasures m = legacy_measures(inputs, cube, p);
  const std::string console = write_files(dir, inputs, cube, m);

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
  // The measures handed on are the values printed. The fan areas on the rounded vertices are 4 to the last bits.
  EXPECT_EQ(m.centre, (std::array<double, 3>{0, 0, 0}));
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(m.pyramid_volumes[i], 4.0 / 3, 1e-14) << i;
    EXPECT_NEAR(m.beta_planes[i], 1.0, 1e-14) << i;
    EXPECT_EQ(std::stod(beta_column(dir)[i]), m.beta_planes[i]) << i;
  }
  EXPECT_EQ(m.beta_families, (std::vector<double>{((m.beta_planes[0] + m.beta_planes[1]) + m.beta_planes[2]) +
                                                      m.beta_planes[3],
                                                  m.beta_planes[4] + m.beta_planes[5]}));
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

// B = (0, 0, 2), the mean of the printed vertices. A plane carries a pyramid from an area of the threshold on
// (an area exactly at it does); its height is a distance, with the normal made unit before the projection.
TEST(Volumes, FacetThresholdAndHeights) {
  ThresholdCase c = threshold_case();
  const Inputs inputs = families_of({5});
  // The threshold set at plane 3's own area: that plane carries a pyramid, plane 5 (below it) none.
  const double a3 = legacy_measures(inputs, c.planes, c.solid).facet_areas[2];
  ASSERT_GT(a3, 9e-7);
  ASSERT_LT(a3, 1.1e-6);
  c.planes.tol.facet_area_volume = a3;
  const LegacyMeasures m = legacy_measures(inputs, c.planes, c.solid);
  EXPECT_EQ(m.centre, (Vec3{0, 0, 2}));
  EXPECT_NEAR(m.facet_areas[0], 3.0, 1e-14);
  EXPECT_NEAR(m.facet_areas[1], 6.0, 1e-14);
  EXPECT_EQ(m.facet_areas[3], 0.0);
  EXPECT_GT(m.facet_areas[4], 0.0);
  EXPECT_LT(m.facet_areas[4], a3);
  EXPECT_EQ(m.pyramid_heights, (std::vector<double>{3, 1, 3, 0, 0}));  // |5 - 2|, |1 - 2|, |3 - 0|
  const double want[5] = {m.facet_areas[0] * 3 / 3, m.facet_areas[1] * 1 / 3, a3 * 3 / 3, 0.0, 0.0};
  double total = 0.0;
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(m.pyramid_volumes[i], want[i]) << i + 1;
    total = total + want[i];
  }
  EXPECT_EQ(m.volume, total);
  // W = V^(2/3) by the power function with the exponent 0.6666666666666666.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(m.beta_planes[i], m.facet_areas[i] / std::pow(m.volume, 0.6666666666666666));
  EXPECT_EQ(m.beta_planes[3], 0.0);
  EXPECT_GT(m.beta_planes[4], 0.0) << "no pyramid, yet a beta";

  c.planes.tol.facet_area_volume = std::nextafter(a3, 1.0);  // just above it: plane 3 loses its pyramid
  const LegacyMeasures above = legacy_measures(inputs, c.planes, c.solid);
  EXPECT_EQ(above.pyramid_volumes[2], 0.0);
  EXPECT_EQ(above.pyramid_heights[2], 0.0);
  EXPECT_EQ(above.volume, want[0] + want[1]);
}

// Families own consecutive runs of planes; their beta is a sum in plane order.
TEST(Volumes, FamiliesSumConsecutivePlaneRuns) {
  const ThresholdCase c = threshold_case();
  const LegacyMeasures m = legacy_measures(families_of({2, 3}), c.planes, c.solid);
  ASSERT_EQ(m.beta_families.size(), 2u);
  EXPECT_EQ(m.beta_families[0], (0.0 + m.beta_planes[0]) + m.beta_planes[1]);
  EXPECT_EQ(m.beta_families[1], ((0.0 + m.beta_planes[2]) + m.beta_planes[3]) + m.beta_planes[4]);
}

// No vertex: B is 0/0 and every beta 0/0. Facets without a pyramid: the volume is 0 and a beta infinite. Nothing
// stops.
TEST(Volumes, NoVertexNoPyramidGivesNonFiniteValues) {
  const Planes planes = make_planes({{1, 0, 0, 1}, {-1, 0, 0, 1}});
  const LegacyMeasures none = legacy_measures(families_of({2}), planes, triangles({}, {{}, {}}));
  EXPECT_EQ(none.volume, 0.0);
  EXPECT_TRUE(std::isnan(none.centre[0]));
  EXPECT_TRUE(std::isnan(none.beta_planes[0]));
  EXPECT_TRUE(std::isnan(none.beta_families[0]));
  const LegacyMeasures tiny = legacy_measures(
      families_of({2}), planes, triangles({{1, 0, 0}, {1, 0.0009765625, 0}, {1, 0, 0.0009765625}}, {{}, {1, 2, 3}}));
  EXPECT_EQ(tiny.volume, 0.0);
  EXPECT_TRUE(std::isnan(tiny.beta_planes[0])) << "0 / 0";
  EXPECT_EQ(tiny.beta_planes[1], std::numeric_limits<double>::infinity());
}

// The files of measures set by hand: every column, and the non-finite values in their fields.
TEST(VolumeFiles, ColumnsAndNonFiniteValues) {
  TempDir dir;
  const Planes planes = make_planes({{0, 0, 1, 5}, {0, 0, 2, 1}, {1, 0, 0, 3}, {0, 1, 0, 2}, {0, -1, 0, 2}});
  LegacyMeasures m;
  m.centre = {0, 0, 2};
  m.pyramid_volumes = {3.0, 2.0, 1e-6, 0.0, 0.0};
  m.pyramid_heights = {3.0, 1.0, 3.0, 0.0, 0.0};
  m.volume = 5.000001;
  m.beta_planes = {1.5, 0.75, 0.75, 0.0, std::numeric_limits<double>::infinity()};
  m.beta_families = {2.25, 0.75};
  write_files(dir, families_of({2, 3}), planes, m);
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
  EXPECT_EQ(beta_column(dir), (std::vector<std::string>{"1.5000000000000000", "0.75000000000000000",
                                                        "0.75000000000000000", "0.0000000000000000", "Infinity"}));
  EXPECT_EQ(dir.read("out.beta_groups.dat"),
            " #  Facet_group_label      beta_facet_group\n"
            "         1                  2.2500000000\n"
            "         2                  0.7500000000\n");
  EXPECT_EQ(dir.read("out.groups.dat"), " 2  = gruppi (  1 )\n 3  = gruppi (  2 )\n");

  TempDir nan_dir;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  LegacyMeasures n;
  n.centre = {nan, nan, nan};
  n.pyramid_volumes = {0.0, 0.0};
  n.pyramid_heights = {0.0, 0.0};
  n.beta_planes = {nan, std::numeric_limits<double>::infinity()};
  n.beta_families = {nan};
  write_files(nan_dir, families_of({2}), make_planes({{1, 0, 0, 1}, {-1, 0, 0, 1}}), n);
  const auto lines = lines_of(nan_dir.read("out.volume.dat"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "         1 =         0.0000000000       1       0       0        0.0000000000");
  EXPECT_EQ(lines[5],
            "         B =                  NaN                 NaN                 NaN"
            "  # = coordinate of the baricenter of the solid");
  EXPECT_EQ(beta_column(nan_dir), (std::vector<std::string>{"NaN", "Infinity"}));
  EXPECT_EQ(lines_of(nan_dir.read("out.beta_groups.dat")).at(1), "         1" + std::string(27, ' ') + "NaN");
}
