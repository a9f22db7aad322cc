// Every export format of a real run (`tavex -C DIR --export all` on a copy of an example) read back by the
// tool its users open it with (tests/e2e/readers/*.py): admesh, meshio, assimp, VTK, gmsh, a strict JSON
// parser, ASE, LAMMPS, pymatgen; the measures also against an exact construction (qhull). A reader that is
// not installed skips its test. Asking for the exports changes no byte of the legacy files or of the console.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <set>
#include <sys/wait.h>

#include "test_support.hpp"

namespace tavex {
namespace {

namespace fs = std::filesystem;

struct ExampleCase {
  std::string name;
  std::string example;            // the folder of examples/
  std::string element = "X";      // --element, when not X
  std::string unit = "angstrom";  // --length-unit, when not angstrom
  bool atoms = false;             // the control file turns the filling on
  bool cubic = false;             // every family a whole cubic form: pymatgen builds the same solid
  std::function<void(const test::TempDir&)> edit;  // changes to the copied inputs
};

// A title with what a JSON string must escape and UTF-8 that must pass as it is; a {111} family far outside
// the cube, so it carries no facet.
void far_family_with_a_hard_title(const test::TempDir& d) {
  const std::string control = d.read("Input_TAVEX.input");
  d.write("Input_TAVEX.input",
          "cube \"far {111}\" C:\\runs\ttab \xC3\x85ngstr\xC3\xB6m </script>" + control.substr(control.find('\n')));
  d.write("cube.facets", "3\nS 1 0 0 w 1.0 x 0\nS 0 0 1 w 1.0 x -1\nS 1 1 1 w 10.0 x -1\n");
}

const std::vector<ExampleCase>& example_cases() {
  static const std::vector<ExampleCase> cases = {
      {"cube", "cube", "X", "angstrom", false, true, nullptr},
      {"fcc_nanoparticle", "fcc-nanoparticle", "X", "angstrom", false, true, nullptr},
      {"supported_particle", "supported-particle", "X", "angstrom", false, false, nullptr},
      {"atomistic_fcc", "atomistic-fcc", "Au", "nm", true, true, nullptr},
      {"cube_far_111", "cube", "X", "angstrom", false, true, far_family_with_a_hard_title},
  };
  return cases;
}

// The inputs of a case in a fresh directory.
void prepare(const ExampleCase& c, const test::TempDir& d) {
  test::copy_example(fs::path(TAVEX_SOURCE_DIR) / "examples" / c.example, d.path());
  if (c.edit) c.edit(d);
}

// `tavex -C DIR --export all ...` from an empty working directory, which must stay empty.
test::RunResult run_exports(const ExampleCase& c, const test::TempDir& d) {
  test::TempDir cwd;
  std::vector<std::string> args = {"-C", d.path().string(), "--export", "all"};
  if (c.element != "X") args.insert(args.end(), {"--element", c.element});
  if (c.unit != "angstrom") args.insert(args.end(), {"--length-unit", c.unit});
  const test::RunResult r = test::run_tavex(cwd.path(), "", args);
  EXPECT_TRUE(test::directory_files(cwd.path()).empty()) << "a file written into the working directory";
  return r;
}

class ExampleExports : public ::testing::TestWithParam<size_t> {};

TEST_P(ExampleExports, ChangeNoLegacyByte) {
  const ExampleCase& c = example_cases()[GetParam()];
  test::TempDir plain, exported;
  prepare(c, plain);
  prepare(c, exported);
  const test::RunResult p = test::run_tavex(plain.path());
  const test::RunResult e = run_exports(c, exported);
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(e.status, 0) << e.err;
  EXPECT_TRUE(e.out == p.out) << "standard output differs";
  EXPECT_EQ(e.err, p.err);

  auto files = test::directory_files(exported.path());
  const auto legacy = test::directory_files(plain.path());
  std::set<std::string> added;
  for (auto it = files.begin(); it != files.end();) {
    if (legacy.count(it->first)) {
      ++it;
    } else {
      added.insert(it->first);
      it = files.erase(it);
    }
  }
  EXPECT_TRUE(files == legacy) << "a legacy file differs or is missing";
  for (const auto& [name, content] : legacy) EXPECT_TRUE(files[name] == content) << name;
  added.erase("out.view.html");  // the viewer page, where the build has its bundle
  std::set<std::string> expected = {"out.solid.stl", "out.solid.obj", "out.solid.mtl", "out.solid.vtk",
                                    "out.solid.geo", "out.summary.json"};
  if (c.atoms) expected.insert({"out.atoms.xyz", "out.atoms.lmp"});
  EXPECT_EQ(added, expected);
}

std::string example_name(const ::testing::TestParamInfo<size_t>& info) { return example_cases()[info.param].name; }

INSTANTIATE_TEST_SUITE_P(Examples, ExampleExports, ::testing::Range<size_t>(0, example_cases().size()),
                         example_name);

std::string hex(const std::string& s) {
  std::string h;
  char b[3];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02x", c);
    h += b;
  }
  return h;
}

struct Reader {
  const char* name;
  const char* script;
  bool needs_atoms;
  bool needs_cubic;
};

const std::vector<Reader> kReaders = {
    {"admesh", "check_stl.py", false, false},      {"meshio_assimp", "check_obj.py", false, false},
    {"vtk", "check_vtk.py", false, false},         {"gmsh", "check_geo.py", false, false},
    {"json", "check_json.py", false, false},       {"ase_lammps", "check_atoms.py", true, false},
    {"pymatgen", "check_pymatgen.py", false, true},        {"qhull_exact", "check_exact.py", false, false},
};

class ExportReaders : public ::testing::TestWithParam<std::tuple<size_t, size_t>> {};

TEST_P(ExportReaders, ReadBack) {
  const ExampleCase& c = example_cases()[std::get<0>(GetParam())];
  const Reader& r = kReaders[std::get<1>(GetParam())];
  test::TempDir dir;
  prepare(c, dir);
  const test::RunResult run = run_exports(c, dir);
  ASSERT_EQ(run.status, 0) << run.err;

  std::string cmd = std::string(TAVEX_SYSTEM_PYTHON) + " " + TAVEX_SOURCE_DIR + "/tests/e2e/readers/" + r.script +
                    " '" + dir.path().string() + "'";
  if (std::string(r.script) == "check_json.py") {
    const std::string control = dir.read("Input_TAVEX.input");
    cmd.append(" ").append(hex(control.substr(0, control.find('\n'))));
  }
  if (std::string(r.script) == "check_atoms.py") cmd.append(" ").append(c.element);
  const test::RunResult reader_run = test::run_command(cmd);
  const std::string& out = reader_run.out;
  const int code = reader_run.status;
  std::cout << c.name << " / " << r.name << ":\n" << out;
  if (code == 77) GTEST_SKIP() << out;
  EXPECT_EQ(code, 0) << out;
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
  return example_cases()[std::get<0>(info.param)].name + "_" + kReaders[std::get<1>(info.param)].name;
}

// Every case with every reader that applies to it: the atom files need atoms, pymatgen whole cubic forms.
std::vector<std::tuple<size_t, size_t>> applicable() {
  std::vector<std::tuple<size_t, size_t>> pairs;
  const auto& cases = example_cases();
  for (size_t c = 0; c < cases.size(); ++c)
    for (size_t r = 0; r < kReaders.size(); ++r) {
      if ((!kReaders[r].needs_atoms || cases[c].atoms) && (!kReaders[r].needs_cubic || cases[c].cubic)) {
        pairs.emplace_back(c, r);
      }
    }
  return pairs;
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportReaders, ::testing::ValuesIn(applicable()), case_name);

}  // namespace
}  // namespace tavex
