// The command line on the real binary: what each kind of command line prints, its exit status and what it
// leaves in the run's directory and in the working directory.
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "app/cli.hpp"
#include "app/version.hpp"
#include "test_support.hpp"

namespace tavex {
namespace {

namespace fs = std::filesystem;

const std::string kHint = "\nTry 'tavex --help'.\n";

enum class Leaves {
  nothing,      // the directory exactly as before: the same entries, every input byte for byte
  legacy,       // the legacy results of the plain run and nothing else
  legacy_mesh,  // those and the five mesh and summary formats asked by name
  legacy_all,   // the same through `all`, and the viewer page where the build has its bundle
};

struct CommandCase {
  std::string what;
  std::vector<std::string> args;  // "DIR" stands for the run's directory
  bool at_dir;                    // run in the run's directory; else in an empty directory, which must stay so
  bool reads;                     // the run needs its inputs; else the same result without any input file
  int status;
  std::string out;  // expected standard output; "*" the run's console (not compared here)
  std::string err;
  Leaves leaves;
};

std::vector<CommandCase> command_cases() {
  const std::string usage = usage_text();
  const std::string version = std::string("tavex ") + kVersion + "\n";
  return {
      {"--help", {"--help"}, true, false, 0, usage, "", Leaves::nothing},
      {"-h with other options", {"-h", "--export", "stl"}, true, false, 0, usage, "", Leaves::nothing},
      {"--version", {"--version"}, true, false, 0, version, "", Leaves::nothing},
      {"-C", {"-C", "DIR"}, false, true, 0, "*", "", Leaves::legacy},
      {"--dir=", {"--dir=DIR", "--export", "stl,obj", "--export=vtk,geo,json"}, false, true, 0, "*", "",
       Leaves::legacy_mesh},
      {"unknown option", {"--frobnicate"}, true, false, 2, "", "tavex: unknown option '--frobnicate'" + kHint,
       Leaves::nothing},
      {"unknown short option", {"-x", "-C", "DIR"}, false, false, 2, "", "tavex: unknown option '-x'" + kHint,
       Leaves::nothing},
      {"missing value", {"--export"}, true, false, 2, "", "tavex: option '--export' needs a value" + kHint,
       Leaves::nothing},
      {"missing directory", {"-C"}, true, false, 2, "", "tavex: option '-C' needs a value" + kHint,
       Leaves::nothing},
      {"unknown format", {"--export", "stl,ply"}, true, false, 2, "",
       "tavex: unknown export format 'ply' (known: stl, obj, vtk, geo, json, xyz, lammps, html, all)" + kHint,
       Leaves::nothing},
      {"unknown element", {"--element", "Xx", "--export", "all"}, true, false, 2, "",
       "tavex: unknown element 'Xx'" + kHint, Leaves::nothing},
      // The control file must be read to know the filling is off; nothing is written.
      {"xyz with the filling off", {"--export", "json,xyz"}, true, true, 2, "*",
       "tavex: --export xyz needs the atomistic filling, which the control file turns off (l_do_atomistic = 0)" +
           kHint,
       Leaves::nothing},
      {"lammps with the filling off", {"-C", "DIR", "--export", "lammps"}, false, true, 2, "*",
       "tavex: --export lammps needs the atomistic filling, which the control file turns off (l_do_atomistic = "
       "0)" +
           kHint,
       Leaves::nothing},
      {"all with the filling off", {"--export", "all", "--element", "Au"}, true, true, 0, "*", "",
       Leaves::legacy_all},
  };
}

std::set<std::string> names_of(const std::map<std::string, std::string>& files) {
  std::set<std::string> names;
  for (const auto& [name, content] : files) names.insert(name);
  return names;
}

// The run in `dir` (the cube's inputs, or none), from `dir` itself or an empty working directory.
test::RunResult run_case(const CommandCase& c, const test::TempDir& dir) {
  test::TempDir cwd;
  std::vector<std::string> args;
  for (std::string a : c.args) {
    if (const size_t at = a.find("DIR"); at != std::string::npos) a.replace(at, 3, dir.path().string());
    args.push_back(a);
  }
  const test::RunResult r = test::run_tavex(c.at_dir ? dir.path() : cwd.path(), "", args);
  EXPECT_TRUE(test::directory_files(cwd.path()).empty()) << "a file written into the working directory";
  return r;
}

class CommandLine : public ::testing::TestWithParam<size_t> {};

TEST_P(CommandLine, PrintsExitsAndWritesAsDocumented) {
  const CommandCase c = command_cases()[GetParam()];
  const fs::path cube = fs::path(TAVEX_SOURCE_DIR) / "examples" / "cube";

  test::TempDir dir;
  test::copy_example(cube, dir.path());
  const auto before = test::directory_files(dir.path());
  const test::RunResult r = run_case(c, dir);
  EXPECT_EQ(r.status, c.status) << r.err;
  if (c.out != "*") {
    EXPECT_EQ(r.out, c.out);
  }
  EXPECT_EQ(r.err, c.err);

  const auto after = test::directory_files(dir.path());
  for (const auto& [name, content] : before) EXPECT_TRUE(after.at(name) == content) << name << " changed";
  if (c.leaves == Leaves::nothing) {
    EXPECT_EQ(names_of(after), names_of(before));
  } else {
    test::TempDir plain;
    test::copy_example(cube, plain.path());
    const test::RunResult p = test::run_tavex(plain.path());
    EXPECT_EQ(r.out, p.out) << "the console of the plain run";
    std::set<std::string> expected = names_of(test::directory_files(plain.path()));
    if (c.leaves != Leaves::legacy) {
      expected.insert({"out.solid.stl", "out.solid.obj", "out.solid.mtl", "out.solid.vtk", "out.solid.geo",
                       "out.summary.json"});
    }
    std::set<std::string> written = names_of(after);
    if (c.leaves == Leaves::legacy_all) written.erase("out.view.html");
    EXPECT_EQ(written, expected);
  }

  if (!c.reads) {  // nothing is read: the same without any input
    test::TempDir empty;
    const test::RunResult e = run_case(c, empty);
    EXPECT_EQ(e.status, r.status);
    EXPECT_EQ(e.out, r.out);
    EXPECT_EQ(e.err, r.err);
    EXPECT_TRUE(test::directory_files(empty.path()).empty());
  }
}

std::string command_name(const ::testing::TestParamInfo<size_t>& info) {
  std::string n = command_cases()[info.param].what;
  for (char& ch : n) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, ::testing::Range<size_t>(0, command_cases().size()), command_name);

}  // namespace
}  // namespace tavex
