// A build without node: the page writer says what is missing and writes nothing; the whole program then
// stops on `--export html` and leaves html out of `--export all`.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "test_support.hpp"
#include "io/errors.hpp"
#include "viewer/viewer.hpp"

namespace fs = std::filesystem;
using tavex::test::copy_example;
using tavex::test::read_file;
using tavex::test::TempDir;

namespace {

TEST(ViewerWithoutBundle, RefusesNamingWhatIsMissing) {
  EXPECT_FALSE(tavex::viewer_available());
  const TempDir dir;
  try {
    tavex::write_view_html(dir.path(), "t", "{}");
    FAIL() << "wrote a page without a page script";
  } catch (const tavex::FileError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("out.view.html"), std::string::npos) << m;
    EXPECT_NE(m.find("node was not found"), std::string::npos) << m;
    EXPECT_NE(m.find("npm ci"), std::string::npos) << m;
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

struct CubeRun {
  int status;
  std::string err;
  std::set<std::string> files;  // the directory's entries after the run
};

// tavex built without the page script, on a copy of the cube example, with `args`.
CubeRun run_cube(const std::string& args) {
  const TempDir dir;
  copy_example(TAVEX_SOURCE_DIR "/examples/cube", dir.path());
  const std::string cmd = "'" TAVEX_NOBUNDLE_BINARY "' -C '" + dir.path().string() + "' " + args +
                          " > /dev/null 2> '" + (dir / "stderr.txt").string() + "'";
  const int raw = std::system(cmd.c_str());
  CubeRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), read_file(dir / "stderr.txt"), {}};
  for (const auto& e : fs::directory_iterator(dir.path())) r.files.insert(e.path().filename().string());
  return r;
}

TEST(ViewerWithoutBundle, ExportHtmlStopsTheRunBeforeAnyResult) {
  const CubeRun r = run_cube("--export stl,html");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("out.view.html"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("node was not found"), std::string::npos) << r.err;
  EXPECT_EQ(r.files, (std::set<std::string>{"Input_TAVEX.input", "README.md", "cube-forms.facets", "cube.facets",
                                            "stderr.txt"}));
}

TEST(ViewerWithoutBundle, ExportAllLeavesThePageOut) {
  const CubeRun r = run_cube("--export all");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.files.count("out.view.html"), 0u);
  for (const char* f : {"out.solid.stl", "out.solid.obj", "out.solid.vtk", "out.solid.geo", "out.summary.json"}) {
    EXPECT_EQ(r.files.count(f), 1u) << f;
  }
}

}  // namespace
