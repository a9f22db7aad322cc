// --lattice and --point-group through the real binary: one family per form gives the hand-split solid, 4/mmm is
// code -1, hexagonal cobalt and rutile agree with pymatgen's WulffShape, and bad options are refused before
// anything is written.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.hpp"

using namespace tavex;
using tavex::test::TempDir;

namespace {

// The words of a command line, split at blanks.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string facets(const std::vector<std::string>& lines) {
  std::string s = std::to_string(lines.size()) + "\n";
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// Runs the families in d with the options (and --export json); expects success.
void run_ok(TempDir& d, const std::vector<std::string>& lines, const std::string& args, int mode = 0,
            double factor = 1.0, const std::string& input = "", int atomistic = 0, int kind = 1) {
  d.write("f.facets", facets(lines));
  d.write("Input_TAVEX.input", test::control_file("f.facets", mode, factor, atomistic, kind, 1.0));
  const test::RunResult r = test::run_tavex(d.path(), input, words(args + " --export json"));
  ASSERT_EQ(r.status, 0) << args << "\n" << r.out << r.err;
}

// A reader script of tests/e2e/readers on the run directories; its output is shown.
void reader(const std::string& script, const std::string& args) {
  const std::string cmd = std::string(TAVEX_SYSTEM_PYTHON) + " " + TAVEX_SOURCE_DIR + "/tests/e2e/readers/" + script +
                          " " + args;
  const test::RunResult run = test::run_command(cmd);
  const std::string& out = run.out;
  const int code = run.status;
  std::cout << script << ": " << out;
  if (code == 77) GTEST_SKIP() << out;
  EXPECT_EQ(code, 0) << out;
}

std::string quoted(const TempDir& d) {
  std::string q(1, '\'');
  q += d.path().string();
  q += '\'';
  return q;
}

}  // namespace

TEST(CrystalOptions, OneFamilyPerCubicFormIsTheHandSplitSolid) {
  struct Case {
    std::string form;
    std::vector<std::string> hand_split;
  } cases[] = {
      {"1 0 0", {"S 1 0 0 w 1.0 x 0", "S 0 0 1 w 1.0 x -1"}},
      {"1 1 0", {"S 1 1 0 w 1.0 x 0", "S 1 0 1 w 1.0 x -1"}},
      {"1 1 1", {"S 1 1 1 w 1.0 x -1"}},
      {"2 1 0", {"S 2 1 0 w 1.0 x 0", "S 2 0 1 w 1.0 x -1", "S 1 0 2 w 1.0 x -1"}},
      {"2 1 1", {"S 2 1 1 w 1.0 x -1", "S 1 1 2 w 1.0 x -1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    TempDir by_group, by_hand;
    std::string family = "S ";
    family += c.form;
    family += " w 1.0 x 1";
    run_ok(by_group, {family}, "--lattice cubic:1 --point-group m-3m");
    run_ok(by_hand, c.hand_split, "");
    reader("check_same_solid.py", quoted(by_group) + " " + quoted(by_hand));
  }
}

TEST(CrystalOptions, FourOverMmmWithTodaysCodesIsCodeMinusOne) {
  // Rutile's forms on integer normals; the group ignores the codes, whatever they are.
  const std::vector<std::string> minus_one{"S 1 1 0 w 1.0 x -1", "S 1 0 0 w 1.1 x -1", "S 1 0 1 w 1.05 x -1",
                                           "S 0 0 1 w 0.9 x -1", "S 2 1 1 w 1.12 x -1"};
  const std::vector<std::string> other_codes{"S 1 1 0 w 1.0 x 0", "S 1 0 0 w 1.1 x 2", "S 1 0 1 w 1.05 x 1",
                                             "S 0 0 1 w 0.9 x 4", "S 2 1 1 w 1.12 x -1"};
  TempDir code, group_alone, group_on_cell;
  run_ok(code, minus_one, "");
  run_ok(group_alone, other_codes, "--point-group 4/mmm");
  run_ok(group_on_cell, other_codes, "--lattice tetragonal:1,1 --point-group 4/mmm");
  reader("check_same_solid.py", quoted(group_alone) + " " + quoted(code));
  reader("check_same_solid.py", quoted(group_on_cell) + " " + quoted(code));
}

TEST(CrystalOptions, HexagonalCobaltAndRutileAgreeWithPymatgen) {
  struct Case {
    std::string name, args;
    std::vector<std::string> families;
    int mode;
    double factor;
  } cases[] = {
      {"hcp Co", "--lattice hexagonal:2.507,4.069 --point-group 6/mmm",
       {"S 0 0 1 w 1.0 x 1", "S 1 0 0 w 1.1 x 1", "S 1 0 1 w 1.05 x 1"}, 0, 1.0},
      {"rutile", "--lattice tetragonal:4.594,2.959 --point-group 4/mmm",
       {"S 1 1 0 w 1.0 x 1", "S 1 0 0 w 1.1 x 1", "S 1 0 1 w 1.05 x 1", "S 0 0 1 w 0.9 x 1"}, 0, 1.0},
      // Mode 1: w = factor d_hkl, the spacing of the lattice's planes.
      {"hcp Co, w = 10 d_hkl", "--lattice hexagonal:2.507,4.069 --point-group 6/mmm",
       {"S 0 0 1 w 1.0 x 1", "S 1 0 0 w 1.0 x 1", "S 1 0 1 w 1.0 x 1", "S 1 1 0 w 1.0 x 1"}, 1, 10.0},
      // A monoclinic cell (unique axis b), low symmetry: 2/m.
      {"monoclinic", "--lattice 3.1,4.2,5.3,90,103.5,90 --point-group 2/m",
       {"S 1 0 0 w 1.0 x 1", "S 0 1 0 w 1.2 x 1", "S 0 0 1 w 1.1 x 1", "S 1 1 1 w 1.15 x 1", "S -1 0 1 w 1.05 x 1"},
       0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    run_ok(d, c.families, c.args, c.mode, c.factor);
    std::string args = quoted(d);
    if (c.mode == 1) {
      args += ' ';
      args += std::to_string(c.factor);
    }
    reader("check_pymatgen_lattice.py", args);
  }
}

TEST(CrystalOptions, HexagonalFillingTakesAAndCFromTheLattice) {
  TempDir d;
  // Nothing on standard input: kind 5 would stop reading c without the lattice.
  run_ok(d, {"S 0 0 1 w 6.0 x 1", "S 1 0 0 w 6.0 x 1"}, "--lattice hexagonal:2.5,4.0 --point-group 6/mmm", 0, 1.0, "",
         1, 5);
  const std::string js = d.read("out.summary.json");
  EXPECT_NE(js.find("\"lattice\": \"hexagonal\", \"lattice_constant\": 2.5, \"c\": 4"), std::string::npos) << js;
  EXPECT_NE(js.find("\"label\": \"(1 0 -1 0)\""), std::string::npos);
}

TEST(CrystalOptions, BadOptionsAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::string args, message;
    int kind = 1;
  } cases[] = {
      {"--point-group 7/mmm", "--point-group '7/mmm': unknown symbol; known: 1 -1 2"},
      {"--point-group m3m", "--point-group 'm3m': unknown symbol"},
      {"--lattice cubic:-1", "--lattice 'cubic:-1': the length a must be positive, found -1"},
      {"--lattice 1,1,1,90,90,200", "the angle gamma must lie strictly between 0 and 180 degrees, found 200"},
      {"--lattice 1,1,1,120,120,120", "close no cell"},
      {"--lattice hex:1,2", "unknown lattice 'hex'"},
      {"--lattice tetragonal:1", "tetragonal takes 2 values (a,c), found 1"},
      {"--lattice cubic:x", "'x' is not a number"},
      {"--lattice cubic:1 --point-group 6/mmm", "--point-group 6/mmm needs a hexagonal lattice"},
      {"--point-group 6/mmm", "(without --lattice the indices are those of cubic:1)"},
      {"--lattice tetragonal:1,1.5 --point-group m-3m", "--point-group m-3m needs a cubic lattice"},
      {"--lattice hexagonal:1,1.6", "type_lattice 3 in Input_TAVEX.input fills with a cubic lattice", 3},
      {"--lattice cubic:2", "type_lattice 5 in Input_TAVEX.input fills with a hexagonal lattice", 5},
      {"--lattice cubic:1 --structure hcp", "--structure hcp needs a hexagonal cell", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    TempDir d;
    d.write("f.facets", test::cube_facets());
    d.write("Input_TAVEX.input", test::control_file("f.facets", 0, 1.0, c.kind == 1 ? 0 : 1, c.kind, 1.0));
    const test::RunResult r = test::run_tavex(d.path(), "", words(c.args));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    if (c.kind == 1) {
      EXPECT_EQ(r.out, "");  // refused before the banner
    }
    EXPECT_FALSE(d.exists("out.normals-multiplicity.txt"));
  }
}

namespace {

// Cells far from the unit size or close to flat: each accepted one gives the exact solid (qhull's halfspace
// intersection of the planes the summary lists: the counts, the volume, the area, every facet), in mode 0 and in
// mode 1, whose rewrite of the facet file stays finite numbers; a mode-1 set too thin to resolve (w spanning 120
// decades) stops with its message instead of a wrong solid.
struct Cell {
  const char* spec;
  char mode1;  // 'q' qhull's solid, 'r' refused as too thin, 's' the solid of cubic:1 (its measures beyond the doubles)
};

// The HERE line of the Euler check.
std::string euler_line(const std::string& out) {
  const size_t at = out.find(" HERE:\n");
  return at == std::string::npos ? "" : out.substr(at + 8, out.find('\n', at + 8) - at - 8);
}

class ExtremeCell : public ::testing::TestWithParam<Cell> {};

TEST_P(ExtremeCell, GivesQhullsSolid) {
  const std::vector<std::string> gold = {"S 1 1 1 w 1.283 x -1", "S 1 0 0 w 1.627 x -1", "S 0 0 1 w 1.627 x -1"};
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    TempDir d;
    const std::string args = std::string("--lattice ") + GetParam().spec;
    const char check = mode == 0 ? 'q' : GetParam().mode1;
    d.write("f.facets", facets(gold));
    d.write("Input_TAVEX.input", test::control_file("f.facets", mode, 0.7));
    const test::RunResult r = test::run_tavex(d.path(), "", words(args + " --export json"));
    if (check == 'r') {
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("the construction cannot resolve it"), std::string::npos) << r.err;
    } else if (check == 's') {
      ASSERT_EQ(r.status, 0) << r.err;
      TempDir unit;
      unit.write("f.facets", facets(gold));
      unit.write("Input_TAVEX.input", test::control_file("f.facets", mode, 0.7));
      const test::RunResult u = test::run_tavex(unit.path(), "", words("--lattice cubic:1"));
      ASSERT_EQ(u.status, 0) << u.err;
      EXPECT_EQ(euler_line(r.out), euler_line(u.out));
      EXPECT_NE(euler_line(r.out), "");
    } else {
      ASSERT_EQ(r.status, 0) << r.err;
      reader("check_exact.py", quoted(d));
    }
    const std::string rewritten = d.read("f.facets");
    EXPECT_EQ(rewritten.find("nan"), std::string::npos) << rewritten;
    EXPECT_EQ(rewritten.find("inf"), std::string::npos) << rewritten;
  }
}

INSTANTIATE_TEST_SUITE_P(Cells, ExtremeCell,
                         ::testing::Values(Cell{"hexagonal:1e-120,1", 'r'}, Cell{"orthorhombic:1,1e150,1", 'q'},
                                           Cell{"cubic:1e103", 's'}, Cell{"cubic:1e-110", 's'},
                                           Cell{"1,1,1,0.001,90,90", 'q'}, Cell{"1,1,1,0.0001,90,90", 'q'},
                                           Cell{"1,1,1,119.999,120,120", 'q'}),
                         [](const ::testing::TestParamInfo<Cell>& info) {
                           std::string n = info.param.spec;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
