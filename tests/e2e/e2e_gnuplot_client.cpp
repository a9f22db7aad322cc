// gnuplot as the real client of the plot files: the scripts of an atomistic run, and the
// commented-out blocks of the solid's script switched on, render to PNG without a word on
// gnuplot's error stream, and the pictures are not blank.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "test_support.hpp"

using namespace tavex::test;
namespace fs = std::filesystem;

namespace {

int shell(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

bool have_gnuplot() { return shell("command -v gnuplot >/dev/null 2>&1") == 0; }

// Runs gnuplot on a script in dir; fails the test on a non-zero status or any stderr output.
void gnuplot(const TempDir& d, const std::string& name, const std::string& script) {
  d.write(name, script);
  const int rc = shell("cd '" + d.path().string() + "' && gnuplot " + name + " > gnuplot.out 2> gnuplot.err");
  const std::string err = d.read("gnuplot.err");
  EXPECT_EQ(rc, 0) << name << ":\n" << err;
  EXPECT_EQ(err, "") << name << ": gnuplot reported";
}

// Loads `script` with the plots sent nowhere, then draws its final plot into `png`.
void render(const TempDir& d, const std::string& script, const std::string& png) {
  gnuplot(d, "render-" + png + ".gp",
          "set terminal pngcairo size 640,480\n"
          "set output '/dev/null'\n"
          "load '" + script + "'\n"
          "set output '" + png + "'\n"
          "replot\n"
          "unset output\n");
}

struct Picture {
  size_t pixels = 0;
  size_t drawn = 0;  // pixels that differ from the top-left (background) pixel
  size_t colours = 0;
};

// Decodes a PNG with gnuplot itself (a pixel table) and counts what is drawn on it.
Picture look_at(const TempDir& d, const std::string& png) {
  Picture p;
  const std::string bytes = d.read(png);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << png << " is not a PNG";
  gnuplot(d, "decode.gp",
          "set table 'pixels.txt'\n"
          "plot '" + png + "' binary filetype=png with rgbimage\n"
          "unset table\n");
  std::istringstream in(d.read("pixels.txt"));
  std::set<std::tuple<int, int, int>> colours;
  std::tuple<int, int, int> background{-1, -1, -1};
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    int x, y, r, g, b;
    if (!(f >> x >> y >> r >> g >> b)) continue;
    const std::tuple<int, int, int> c{r, g, b};
    if (p.pixels++ == 0) background = c;
    if (c != background) ++p.drawn;
    colours.insert(c);
  }
  p.colours = colours.size();
  return p;
}

// The script with the commented-out commands that start with one of `commands` switched on.
std::string uncomment(const std::string& script, const std::vector<std::string>& commands) {
  std::string out;
  size_t switched = 0;
  for (const std::string& line : lines_of(script)) {
    std::string l = line;
    for (const std::string& c : commands) {
      if (l.rfind(" # " + c, 0) == 0) {
        l = l.substr(3);
        ++switched;
      }
    }
    out += l + "\n";
  }
  EXPECT_EQ(switched, commands.size()) << "commented-out commands found in the script";
  return out;
}

class GnuplotClient : public testing::Test {
 protected:
  void SetUp() override {
    if (!have_gnuplot()) GTEST_SKIP() << "gnuplot is not installed: bash scripts/setup.sh installs gnuplot-nox";
    // An fcc gold particle ({111}, {100}, {110}) filled with an fcc lattice: a few hundred atoms.
    d.write("Input_TAVEX.input", control_file("au.facets", 0, 1.0, 1, 3, 0.6));
    d.write("au.facets", read_file(fs::path(TAVEX_SOURCE_DIR) / "tests/fixtures/oracle/au.facets"));
    const RunResult r = run_tavex(d.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const size_t atoms = lines_of(d.read("out.atomistic-inside-gnuplot.xyz")).size();
    ASSERT_GE(atoms, 100u);
    ASSERT_LE(atoms, 1000u);
  }
  TempDir d;
};

TEST_F(GnuplotClient, SolidAndAtomisticScriptsRender) {
  render(d, "out.plot-gnuplot.plt", "solid.png");
  render(d, "out.atomistic-plot.plt", "atoms.png");
  const Picture solid = look_at(d, "solid.png");
  const Picture atoms = look_at(d, "atoms.png");
  EXPECT_EQ(solid.pixels, 640u * 480u);
  EXPECT_GT(solid.drawn, solid.pixels / 100) << "the solid's picture is (nearly) blank";
  EXPECT_GE(solid.colours, 2u);
  EXPECT_GT(atoms.drawn, solid.drawn) << "atoms and thick edges add nothing to the picture";
}

TEST_F(GnuplotClient, CommentedOutFanAndColouredFacetBlocksRender) {
  const std::string script = d.read("out.plot-gnuplot.plt");
  d.write("fan.plt", uncomment(script, {"rep 'out.gnuplot-triangulation-facets.xyz'"}));
  d.write("pm3d.plt", uncomment(script, {"set pm3d", "set style data pm3d", "rep 'out.colored-surfaces.xyz'"}));
  render(d, "out.plot-gnuplot.plt", "solid.png");
  render(d, "fan.plt", "fan.png");
  render(d, "pm3d.plt", "pm3d.png");
  const Picture solid = look_at(d, "solid.png");
  const Picture fan = look_at(d, "fan.png");
  const Picture pm3d = look_at(d, "pm3d.png");
  EXPECT_GT(fan.drawn, solid.drawn) << "the barycentre fan draws nothing";
  EXPECT_GT(pm3d.drawn, solid.drawn * 2) << "the coloured facets fill nothing";
  EXPECT_GT(pm3d.colours, solid.colours) << "the coloured facets bring no colours";
}

}  // namespace
