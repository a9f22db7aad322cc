// Aspect ratio over the first base facet: out.AR.dat and the console block.
#include <gtest/gtest.h>

#include <string>

#include "measures/measures.hpp"
#include "test_support.hpp"

using namespace tavex;
using tavex::test::lines_of;
using tavex::test::TempDir;
using tavex::test::variables_in;

namespace {
const std::string kPlus70(70, '+');
}

TEST(AspectRatio, FileAndConsoleLines) {
  TempDir dir;
  Variables v = variables_in(dir.path());
  v.altezza = 2.0;
  v.numero_vertice = 7;
  v.area_base = 4.0;
  aspect_ratio(v);

  EXPECT_EQ(dir.read("out.AR.dat"),
            " # ASPECT RATIO {wrt the FIRST B met (NOTE!!!)}:\n"
            "\n"
            "            2.000000 = Height\n"
            "         7           = Label of the Vertex \n"
            "            4.000000 = Area of the Base B used\n"
            "            1.000000 = Aspect Ratio = Height/sqrt(Base)\n"
            "\n");
  EXPECT_EQ(v.console.take_memory(),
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
    const char* file_value;
    const char* console_value;
  } cases[] = {
      {3.0, 2.0, "            2.121320", "             2.12132"},
      {0.0, 0.0, "                 NaN", "                 NaN"},
      {2.0, 0.0, "            Infinity", "            Infinity"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Variables v = variables_in(dir.path());
    v.altezza = c.altezza;
    v.area_base = c.area_base;
    ASSERT_NO_THROW(aspect_ratio(v));
    const auto file = lines_of(dir.read("out.AR.dat"));
    ASSERT_EQ(file.size(), 7u);
    EXPECT_EQ(file[3], "         0           = Label of the Vertex ");
    EXPECT_EQ(file[5], std::string(c.file_value) + " = Aspect Ratio = Height/sqrt(Base)");
    const auto console = lines_of(v.console.take_memory());
    ASSERT_EQ(console.size(), 12u);
    EXPECT_EQ(console[9], std::string(" Aspect Ratio (AR)  ==== ") + c.console_value);
  }
}
