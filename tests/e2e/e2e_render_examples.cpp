// The gallery script renders one example: it runs the program in a scratch copy and
// gnuplot draws a PNG of the solid from the program's files; with the viewer in this build, it keeps the
// run's page and headless chromium photographs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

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

// The width and height of a PNG file's image.
std::pair<unsigned, unsigned> png_size(const std::string& png) {
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  return {be32(png, 16), be32(png, 20)};
}

// Runs the gallery script on one example into `out`; returns what it printed.
std::string render(const std::string& example, TempDir& out) {
  const std::string log = (out / "render.log").string();
  const std::string cmd = "EXAMPLES=" + example + " TAVEX='" TAVEX_BINARY "' bash '" TAVEX_SOURCE_DIR
                          "/scripts/render-examples.sh' '" + out.path().string() + "' > '" + log + "' 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << read_file(log);
  return read_file(log);
}

TEST(RenderExamples, CubeBecomesAPngOfTheGallerySize) {
  TempDir out;
  const std::string log = render("cube", out);
  ASSERT_FALSE(HasFailure());
  std::string listed = (out / "cube.png").string() + "\n";
  if (TAVEX_HAS_VIEWER) listed += (out / "cube.view.html").string() + "\n" + (out / "cube-view.png").string() + "\n";
  EXPECT_EQ(log, listed) << "one example: its picture (and its page and the page's screenshot)";
  const std::string png = read_file(out / "cube.png");
  ASSERT_GT(png.size(), 15000u) << "a drawing (the cube is about 26 kB), not an empty canvas";
  EXPECT_EQ(png_size(png), std::make_pair(900u, 720u));
  if (!TAVEX_HAS_VIEWER) return;
  EXPECT_NE(read_file(out / "cube.view.html").find("<title>TAVEX example: cube"), std::string::npos);
  const std::string shot = read_file(out / "cube-view.png");
  EXPECT_EQ(png_size(shot), std::make_pair(1200u, 800u));
  EXPECT_GT(shot.size(), 15000u) << "the page drawn, not a blank window";
}

TEST(RenderExamples, AnExampleRunsWithTheWordsOfItsOptionsFile) {
  // The cobalt particle needs --lattice and --point-group: without them its three families are three planes.
  TempDir out;
  const std::string log = render("cobalt-particle", out);
  ASSERT_FALSE(HasFailure());
  const std::string png = read_file(out / "cobalt-particle.png");
  ASSERT_GT(png.size(), 15000u) << "a drawing, not an empty canvas";
  EXPECT_EQ(png_size(png), std::make_pair(900u, 720u));
  if (TAVEX_HAS_VIEWER) {
    // The page carries the summary: 20 planes of the three forms, labelled with four indices.
    EXPECT_NE(read_file(out / "cobalt-particle.view.html").find("(1 0 -1 1)"), std::string::npos);
  }
}

TEST(RenderExamples, ThePictureKeysEachFormInTheRunsColour) {
  // The supported particle: a base, {111} and {100} split over two families; its summary names the colours.
  TempDir out, run;
  render("supported-particle", out);
  ASSERT_FALSE(HasFailure());
  copy_files(TAVEX_SOURCE_DIR "/examples/supported-particle", run.path());
  ASSERT_EQ(run_tavex(run.path(), "", {"--export", "json"}).status, 0);
  const RunResult check = run_command(std::string(TAVEX_SYSTEM_PYTHON) + " '" TAVEX_SOURCE_DIR
                                      "/tests/e2e/readers/check_gallery_colours.py' '" +
                                      (out / "supported-particle.png").string() + "' '" +
                                      (run / "out.summary.json").string() + "'");
  if (check.status == 77) GTEST_SKIP() << check.out;
  EXPECT_EQ(check.status, 0) << check.out;
}
