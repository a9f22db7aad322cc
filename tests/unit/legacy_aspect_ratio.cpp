// Aspect ratio over the first base facet: out.AR.dat and the console block.
#include <gtest/gtest.h>

#include <string>

#include "measures/measures.hpp"
#include "test_support.hpp"

using namespace tavex;
using namespace tavex::test;

namespace {
const std::string kPlus70(70, '+');

struct Ratio {
  Measures measures;
  std::string console;
};

// A solid whose height is h at vertex `label`, over a base plane (the first) whose facet has `base_area`.
Ratio run_ratio(const TempDir& dir, double h, int label, double base_area, bool has_base = true) {
  StageEnv env(dir.path());
  const Planes planes = make_planes({{0, 0, 1, 1.0, has_base ? 'B' : 'S'}});
  Solid solid;
  solid.height = h;
  solid.highest_vertex = label;
  solid.facet_areas = {base_area};
  Ratio r;
  aspect_ratio(planes, solid, env.dir, env.console, r.measures);
  r.console = env.console.take_memory();
  return r;
}
}

TEST(AspectRatio, FileAndConsoleLines) {
  TempDir dir;
  const Ratio r = run_ratio(dir, 2.0, 7, 4.0);
  EXPECT_TRUE(r.measures.has_base);
  EXPECT_EQ(r.measures.base_area, 4.0);
  EXPECT_EQ(r.measures.aspect_ratio, 1.0);

  EXPECT_EQ(dir.read("out.AR.dat"),
            " # ASPECT RATIO {wrt the FIRST B met (NOTE!!!)}:\n"
            "\n"
            "            2.000000 = Height\n"
            "         7           = Label of the Vertex \n"
            "            4.000000 = Area of the Base B used\n"
            "            1.000000 = Aspect Ratio = Height/sqrt(Base)\n"
            "\n");
  EXPECT_EQ(r.console,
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

// The square root is taken before the division; a zero base area gives a
// non-finite ratio, written in its field, and no error.
TEST(AspectRatio, RatioAndMissingBase) {
  struct Case {
    double altezza;
    double area_base;
    bool has_base;
    const char* file_value;
    const char* console_value;
  } cases[] = {
      {3.0, 2.0, true, "            2.121320", "             2.12132"},
      {0.0, 0.0, false, "                 NaN", "                 NaN"},
      {2.0, 0.0, true, "            Infinity", "            Infinity"},
      {2.0, 5.0, false, "            Infinity", "            Infinity"},  // no base: no base area
  };
  for (const auto& c : cases) {
    TempDir dir;
    Ratio r;
    ASSERT_NO_THROW(r = run_ratio(dir, c.altezza, 0, c.area_base, c.has_base));
    EXPECT_EQ(r.measures.has_base, c.has_base);
    const auto file = lines_of(dir.read("out.AR.dat"));
    ASSERT_EQ(file.size(), 7u);
    EXPECT_EQ(file[3], "         0           = Label of the Vertex ");
    EXPECT_EQ(file[5], std::string(c.file_value) + " = Aspect Ratio = Height/sqrt(Base)");
    const auto console = lines_of(r.console);
    ASSERT_EQ(console.size(), 12u);
    EXPECT_EQ(console[9], std::string(" Aspect Ratio (AR)  ==== ") + c.console_value);
  }
}
