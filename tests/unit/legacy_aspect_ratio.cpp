// Aspect ratio over the first base facet: the legacy measure, out.AR.dat and the console block.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "legacy/legacy.hpp"
#include "tavex/measures.hpp"
#include "test_support.hpp"
#include "wulff_vertices_fixture.hpp"

using namespace tavex;
using namespace tavex::test;

namespace {
const std::string kPlus70(70, '+');

// The aspect-ratio file and block of measures set by hand; the console of that block.
std::string write_ratio(const TempDir& dir, double h, int label, double base_area, double ratio) {
  StageEnv env(dir.path());
  LegacyMeasures m;
  m.height = h;
  m.highest_vertex = label;
  m.base_area = base_area;
  m.aspect_ratio = ratio;
  m.pyramid_volumes = {0.0};
  m.pyramid_heights = {0.0};
  m.beta_planes = {0.0};
  write_measure_files(Inputs{}, make_planes({{0, 0, 1, 1.0, 'B'}}), m, env.dir, env.console);
  const std::string console = env.console.take();
  return console.substr(console.find("  >>>>> out.AR.dat"));
}

// The legacy measures of the box |x|, |y| <= 1, z <= top over the given planes, the base (0 0 1) among them.
LegacyMeasures box_measures(const std::vector<PlaneSpec>& extra) {
  std::vector<PlaneSpec> specs = {{1, 0, 0, 1.0}, {-1, 0, 0, 1.0}, {0, 1, 0, 1.0}, {0, -1, 0, 1.0}};
  specs.insert(specs.end(), extra.begin(), extra.end());
  const Planes planes = make_planes(specs);
  return legacy_measures(Inputs{}, planes, build_polyhedron(planes, triple_loop_records(planes)));
}

}  // namespace

TEST(AspectRatio, FileAndConsoleLines) {
  TempDir dir;
  const std::string console = write_ratio(dir, 2.0, 7, 4.0, 1.0);
  EXPECT_EQ(dir.read("out.AR.dat"),
            " # ASPECT RATIO {wrt the FIRST B met (NOTE!!!)}:\n"
            "\n"
            "            2.000000 = Height\n"
            "         7           = Label of the Vertex \n"
            "            4.000000 = Area of the Base B used\n"
            "            1.000000 = Aspect Ratio = Height/sqrt(Base)\n"
            "\n");
  EXPECT_EQ(console,
            "  >>>>> out.AR.dat  == Height, Base, Aspect Ratio\n"
            "\n"
            " " + kPlus70 + "\n"
            " ASPECT RATIO {wrt the FIRST B met (NOTE!!!)}:\n"
            "\n"
            " Island Height   =  2.0000000000000000\n"
            " Vertex Label =  7\n"
            " Area of the Base =  4.0000000000000000\n"
            "\n"
            " Aspect Ratio (AR)  ====              1.00000\n"
            "\n"
            " " + kPlus70 + "\n");
}

// A non-finite ratio is written in its field, and nothing stops.
TEST(AspectRatio, NonFiniteRatiosAreWritten) {
  struct Case {
    double height, area_base, ratio;
    const char* file_value;
    const char* console_value;
  } cases[] = {
      {3.0, 2.0, 3.0 / std::sqrt(2.0), "            2.121320", "             2.12132"},
      {0.0, 0.0, std::nan(""), "                 NaN", "                 NaN"},
      {2.0, 0.0, std::numeric_limits<double>::infinity(), "            Infinity", "            Infinity"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string console;
    ASSERT_NO_THROW(console = write_ratio(dir, c.height, 0, c.area_base, c.ratio));
    const auto file = lines_of(dir.read("out.AR.dat"));
    ASSERT_EQ(file.size(), 7u);
    EXPECT_EQ(file[3], "         0           = Label of the Vertex ");
    EXPECT_EQ(file[5], std::string(c.file_value) + " = Aspect Ratio = Height/sqrt(Base)");
    const auto lines = lines_of(console);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[9], std::string(" Aspect Ratio (AR)  ==== ") + c.console_value);
  }
}

// The height is the largest vertex height over the first base plane's parallel through the origin, at the first
// vertex that has it; the square root of the base facet's area is taken before the division. Without a base
// facet area the ratio is infinite, without a base plane (height 0 too) not a number.
TEST(AspectRatio, MeasuredOverTheFirstBaseFacet) {
  // |x|, |y| <= 1 between the base z >= 0.5 and the top z <= 1.5: base area 4, height 1.5.
  const LegacyMeasures on_base = box_measures({{0, 0, 1, 1.5}, {0, 0, 1, 0.5, 'B'}, {0, 0, 1, 0.25, 'B'}});
  EXPECT_TRUE(on_base.has_base);
  EXPECT_NEAR(on_base.base_area, 4.0, 1e-12);
  EXPECT_EQ(on_base.height, 1.5);
  EXPECT_EQ(on_base.highest_vertex, 1);
  EXPECT_EQ(on_base.aspect_ratio, on_base.height / std::sqrt(on_base.base_area));
  EXPECT_NEAR(on_base.aspect_ratio, 0.75, 1e-12);

  // The first base plane lies below the solid (the second one cuts it): no base facet.
  const LegacyMeasures below = box_measures({{0, 0, 1, 1.5}, {0, 0, 1, -0.5, 'B'}, {0, 0, 1, 0.5, 'B'}});
  EXPECT_TRUE(below.has_base);
  EXPECT_EQ(below.base_area, 0.0);
  EXPECT_EQ(below.aspect_ratio, std::numeric_limits<double>::infinity());

  const LegacyMeasures no_base = box_measures({{0, 0, 1, 1.5}, {0, 0, -1, 0.5}});
  EXPECT_FALSE(no_base.has_base);
  EXPECT_EQ(no_base.height, 0.0);
  EXPECT_EQ(no_base.highest_vertex, 0);
  EXPECT_TRUE(std::isnan(no_base.aspect_ratio));
}
