// Every export format read back by the tool its users open it with (tests/e2e/readers/*.py): admesh,
// meshio, assimp, VTK, gmsh, a strict JSON parser, ASE, LAMMPS, pymatgen. A reader that is not
// installed skips its test.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <sys/wait.h>

#include "brute_solid.hpp"
#include "cli/cli.hpp"
#include "exporters/exporters.hpp"
#include "test_support.hpp"

namespace tavex {
namespace {

struct ReaderCase {
  test::ShapeCase shape;
  bool atoms = false;  // filled with fcc atoms, a = 0.408 in nm, written as gold
};

std::vector<ReaderCase> reader_cases() {
  test::ShapeCase cluster{"atomistic-fcc",
                          {{'S', {1, 1, 1}, 2.0, -1}, {'S', {1, 0, 0}, 2.5362, 0}, {'S', {0, 0, 1}, 2.5362, -1}},
                          true};
  return {{test::cube_case()}, {test::octahedron_case()}, {test::truncated_octahedron_case()},
          {test::supported_case()}, {cluster, true}};
}

// A title with everything a JSON string must escape, and text that must survive as it is.
const std::string kTitle = "Au \"cluster\" C:\\runs\ttab \x01 </script> \xC3\x85ngstr\xC3\xB6m";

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
    {"pymatgen", "check_pymatgen.py", false, true},
};

class ExportReaders : public ::testing::TestWithParam<std::tuple<size_t, size_t>> {};

TEST_P(ExportReaders, ReadBack) {
  const ReaderCase c = reader_cases()[std::get<0>(GetParam())];
  const Reader& r = kReaders[std::get<1>(GetParam())];

  test::TempDir dir;
  auto m = test::brute_model(c.atoms ? kTitle : "TAVEX example: " + c.shape.name, c.shape.families);
  Options o;
  o.dir = dir.path();
  o.export_all = true;
  if (c.atoms) {
    test::fill_fcc(m, 0.408);
    m.inputs.control.do_atomistic = 1;
    o.element = "Au";
    o.length_unit = LengthUnit::nm;
  }
  resolve_exports(o, m.inputs.control);
  Model model;
  model.inputs = m.inputs;
  model.planes = m.planes;
  model.solid = m.solid;
  model.atoms = m.atoms;
  write_exports(o, model);
  std::string expected;
  char line[128];
  for (const auto& p : m.atoms.positions) {
    std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", p[0], p[1], p[2]);
    expected += line;
  }
  dir.write("expected.atoms", expected);

  std::string cmd = std::string(TAVEX_SYSTEM_PYTHON) + " " + TAVEX_SOURCE_DIR + "/tests/e2e/readers/" + r.script +
                    " '" + dir.path().string() + "'";
  if (std::string(r.script) == "check_json.py") cmd += " " + hex(m.inputs.control.title);
  if (std::string(r.script) == "check_atoms.py") cmd += " " + o.element + " '" + (dir / "expected.atoms").string() + "'";
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  const int status = ::pclose(p);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::cout << c.shape.name << " / " << r.name << ":\n" << out;
  if (code == 77) GTEST_SKIP() << out;
  EXPECT_EQ(code, 0) << out;
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
  std::string n = reader_cases()[std::get<0>(info.param)].shape.name + "_" + kReaders[std::get<1>(info.param)].name;
  for (char& ch : n) {
    if (ch == '-') ch = '_';
  }
  return n;
}

// Every case with every reader that applies to it: the atom files need atoms, pymatgen whole cubic forms.
std::vector<std::tuple<size_t, size_t>> applicable() {
  std::vector<std::tuple<size_t, size_t>> pairs;
  const auto cases = reader_cases();
  for (size_t c = 0; c < cases.size(); ++c)
    for (size_t r = 0; r < kReaders.size(); ++r) {
      if ((!kReaders[r].needs_atoms || cases[c].atoms) && (!kReaders[r].needs_cubic || cases[c].shape.cubic)) {
        pairs.emplace_back(c, r);
      }
    }
  return pairs;
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportReaders, ::testing::ValuesIn(applicable()), case_name);

}  // namespace
}  // namespace tavex
