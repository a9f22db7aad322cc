// The gallery script renders one example: it runs the program in a scratch copy and
// gnuplot draws a PNG of the solid from the program's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "test_support.hpp"

using namespace tavex::test;

namespace {

// Big-endian 32-bit value at p.
unsigned be32(const std::string& s, size_t p) {
  unsigned v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s[p + i]);
  return v;
}

}  // namespace

TEST(RenderExamples, ExamplesBecomePngsOfTheGallerySize) {
  // The cobalt particle runs with the words of its options file (a hexagonal lattice and its point group).
  for (const std::string name : {"cube", "cobalt-particle"}) {
    SCOPED_TRACE(name);
    TempDir out;
    const std::string log = (out / "render.log").string();
    const std::string cmd = "EXAMPLES=" + name + " TAVEX='" TAVEX_BINARY "' bash '" TAVEX_SOURCE_DIR
                            "/scripts/render-examples.sh' '" + out.path().string() + "' > '" + log + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << read_file(log);
    EXPECT_EQ(read_file(log), (out / (name + ".png")).string() + "\n") << "one example, one picture";
    const std::string png = read_file(out / (name + ".png"));
    ASSERT_GT(png.size(), 15000u) << "a drawing (the cube is about 26 kB), not an empty canvas";
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(be32(png, 16), 900u);
    EXPECT_EQ(be32(png, 20), 720u);
  }
}
