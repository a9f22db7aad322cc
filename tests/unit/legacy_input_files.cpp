// The control file and the facet family file: reading rules, echo, checks, stops,
// the b conversion, mode 1 and the rewrite of the facet file.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "tavex/crystal.hpp"
#include "legacy/legacy.hpp"
#include "test_support.hpp"
#include "io/errors.hpp"
#include "io/free_reader.hpp"

using namespace tavex;
using tavex::test::TempDir;

namespace {

std::string padded(const std::string& s) { return s + std::string(kNameLength - s.size(), ' '); }

struct Outcome {
  enum Kind { ok, stop, file_error } kind = ok;
  std::string stop_text;
  std::string console;
  std::string error;
};

Outcome run_stage(test::StageEnv& env, const std::function<void()>& stage) {
  Outcome r;
  try {
    stage();
  } catch (const Stop& s) {
    r.kind = Outcome::stop;
    r.stop_text = s.has_text() ? s.text() : "";
  } catch (const FileError& e) {
    r.kind = Outcome::file_error;
    r.error = e.what();
  }
  r.console = env.console.take();
  return r;
}

Outcome control(const std::string& text) {
  TempDir d;
  d.write("Input_TAVEX.input", text);
  test::StageEnv env(d.path());
  return run_stage(env, [&] { read_control_file(env.dir, env.console); });
}

// The control values as a test sets them: a facet file name, a mode and a factor.
Control control_with(const std::string& name, int mode = 0, double factor = 1.0) {
  Control c;
  c.facet_file = name;
  c.modulus_mode = mode;
  c.modulus_factor = factor;
  return c;
}

}  // namespace

TEST(ControlFile, EchoAndFreeFormatRules) {
  TempDir d;
  const std::string long_name(60, 'n');
  d.write("Input_TAVEX.input",
          "title line, anything / 'quoted'\n"
          "'dir with blanks/facets.txt'   the facet file\n"
          "0   2.5  mode and factor\n"
          "1, 3\n"      // the rest after the first value is ignored
          "\n"           // no value: type_lattice is read from the next line, every later value one line down
          "3 /\n"
          "0.5\n"
          "1\n"
          "4\n");
  test::StageEnv env(d.path());
  const Control v = read_control_file(env.dir, env.console);
  EXPECT_EQ(v.title, "title line, anything / 'quoted'");
  EXPECT_EQ(v.facet_file, "dir with blanks/facets.txt");
  EXPECT_EQ(v.modulus_mode, 0);
  EXPECT_EQ(v.modulus_factor, 2.5);
  EXPECT_EQ(v.do_atomistic, 1);
  EXPECT_EQ(v.lattice_kind, 3);
  EXPECT_EQ(v.lattice_constant, 0.5);
  EXPECT_EQ(v.sort_atoms, 1);
  EXPECT_EQ(v.edge_segments, 4);
  EXPECT_EQ(env.console.take(),
            " -----> Input file for facet is « " + padded("dir with blanks/facets.txt") + " »\n"
            " -----> NOTE: If the name is not completely read:\n"
            "        open module -> search name_file_facet -> change length -> recompile \n"
            " -----> l_modulus_normals, factor_modulus =  0 2.5000000000000000\n"
            "       ==> w read from the file ' " + padded("dir with blanks/facets.txt") + " '\n");

  d.write("Input_TAVEX.input", "t\n" + long_name + "\n1 0.5\n0\n1\n1.0\n0\n1\n");
  test::StageEnv env2(d.path());
  const Control w = read_control_file(env2.dir, env2.console);
  EXPECT_EQ(w.facet_file, long_name);  // the whole name, never a cut one
  EXPECT_EQ(w.title, "t");
  const std::string out = env2.console.take();
  EXPECT_NE(out.find("       ==> w = 0.50000000000000000  x  1/sqrt(h^2+k^2+l^2)  for all\n"), std::string::npos);
  EXPECT_NE(out.find("       ==> the file ' " + long_name + " ' will be OVERWRITTEN\n"), std::string::npos);
}

TEST(ControlFile, SlashKeepsUnfilledValues) {
  TempDir d;
  d.write("Input_TAVEX.input", "t\nf\n0 /\n0\n1\n1.0\n0\n1\n");
  test::StageEnv env(d.path());
  EXPECT_EQ(read_control_file(env.dir, env.console).modulus_factor, 0.0) << "the value a control record starts with";
}

TEST(ControlFile, StopsAndReadErrors) {
  struct Case {
    const char* text;
    Outcome::Kind kind;
    const char* message;  // stop text or read error
  } cases[] = {
      {"t\nf\n1 0.0\n0\n1\n1\n0\n1\n", Outcome::stop, "Error: factor_modulus MUST be > 0 in Input_TAVEX.input"},
      {"t\nf\n1 -2\n0\n1\n1\n0\n1\n", Outcome::stop, "Error: factor_modulus MUST be > 0 in Input_TAVEX.input"},
      {"t\nf\n2 1.0\n0\n1\n1\n0\n1\n", Outcome::stop, "ERROR: l_modulus_normals = 0 or 1 in 'Input_TAVEX.input'"},
      {"t\nf\n-1 1.0\n0\n1\n1\n0\n1\n", Outcome::stop, "ERROR: l_modulus_normals = 0 or 1 in 'Input_TAVEX.input'"},
      {"t\nf\none 1.0\n0\n1\n1\n0\n1\n", Outcome::file_error,
       "tavex: Input_TAVEX.input, line 3: expected an integer for l_modulus_normals, found 'one'"},
      // Only the mode on line 3: every later value shifts by one line and line 8 is missing.
      {"t\nf\n1\n0.5\n0\n1\n1\n0\n", Outcome::file_error,
       "tavex: Input_TAVEX.input, line 9: expected an integer for num_equal_segments_by_points, found the end of "
       "the file"},
      {"t\nf\n0 nan\n0\n1\n1\n0\n1\n", Outcome::file_error,
       "tavex: Input_TAVEX.input, line 3: expected a finite real for factor_modulus, found 'nan'"},
      {"", Outcome::file_error, "tavex: Input_TAVEX.input, line 1: expected a line, found the end of the file"},
  };
  for (const auto& c : cases) {
    const Outcome r = control(c.text);
    EXPECT_EQ(r.kind, c.kind) << c.text;
    EXPECT_EQ(r.kind == Outcome::stop ? r.stop_text : r.error, c.message) << c.text;
    if (r.kind == Outcome::stop) {
      // The four echo lines, and no mode line.
      EXPECT_EQ(test::lines_of(r.console).size(), 4u) << r.console;
    }
  }
  TempDir empty;
  test::StageEnv env(empty.path());
  EXPECT_EQ(run_stage(env, [&] { read_control_file(env.dir, env.console); }).error,
            "tavex: Input_TAVEX.input: cannot open for reading: No such file or directory");
}

namespace {

struct FacetRun {
  Outcome outcome;
  std::string file_after;
  Inputs inputs;
  Planes planes;  // the expansion of the families read
};

// Reads the facet file, then expands it as the run does.
FacetRun facets(const std::string& text, int mode = 0, double factor = 1.0, const std::string& name = "f.txt",
                const Crystal& crystal = {}) {
  TempDir d;
  d.write("f.txt", text);
  test::StageEnv env(d.path());
  FacetRun r;
  r.inputs.crystal = crystal;
  r.inputs.control = control_with(name, mode, factor);
  r.outcome = run_stage(env, [&] {
    read_facet_file(env.dir, env.console, r.inputs);
    r.planes = expand_families(r.inputs);
    write_plane_file(r.planes, env.dir, env.console);
  });
  r.file_after = d.read("f.txt");
  return r;
}

}  // namespace

TEST(FacetFile, EachCheckHasItsLinesAndStop) {
  const std::string name = padded("f.txt");
  struct Case {
    const char* text;
    Outcome::Kind kind;
    const char* stop_text;
    std::string console;
  } cases[] = {
      {"1\nS 1 0 0 w -0.5 x 0\n", Outcome::stop, "",
       " ERROR : b or gamma MUST be positive or null: see file ' " + name + " ' at line  2\n"},
      {"2\nS 1 0 0 w 1 x 0\ns 1 1 1 w 1 x 0\n", Outcome::stop, "ERROR",
       " ERROR: write 'S' or 'B' in input file : see line  3\n"},
      {"1\nS 0 0 0 w 1 x 0\n", Outcome::stop, "", " TUTTI indici zero ??? \nvedere file «" + name + "» linea  2 !!!!\n"},
      {"1\nS 0 0 1 b 1 x 0\n", Outcome::stop, "ERROR",
       " ATTENZIONE !!!!! \n se (0 0 n) NON si può introdurre b: INTRODURRE g !!\n CORREGGERE file « " + name +
           " » linea  2\n\n"},
      {"1\nS 1 0 0 W 1 x 0\n", Outcome::stop, "ERROR in input file",
       "\n !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!! ERROR !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n At line  2  of "
       "file « " + name + " » put either 'w' or 'b' !!!!\n TAVEX does NOT accept ' W ' !!!!\n\n"},
      {"4\nS 1 0 0 w 1 x 0\nS 1 0 0 w 1 x 0\nS 1 0 0 w 1 x 0\nS 1 0 0 w 1 x 3\n", Outcome::stop, "",
       "ERROR : see file \"Wulff.input\" at line   5 after \"x n\" !!!!!!!!\n\n"},
      // The type letter is checked before the code.
      {"1\nQ 1 0 0 w 1 x 3\n", Outcome::stop, "ERROR", " ERROR: write 'S' or 'B' in input file : see line  2\n"},
  };
  for (const auto& c : cases) {
    FacetRun r = facets(c.text, 1, 1.0);  // mode 1: a stop must leave the file untouched
    EXPECT_EQ(r.outcome.kind, c.kind) << c.text;
    EXPECT_EQ(r.outcome.stop_text, c.stop_text) << c.text;
    EXPECT_EQ(r.outcome.console, c.console) << c.text;
    EXPECT_EQ(r.file_after, c.text);
  }
}

TEST(FacetFile, ReadErrorsNameFileLineAndFamily) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"3\nS 1 0 0 w 1 x 0\n", "tavex: f.txt, line 3: expected a text for the type letter of family 2, found the end of the file"},
      {"1\nS 1 zero 0 w 1 x 0\n", "tavex: f.txt, line 2: expected an integer for k of family 1, found 'zero'"},
      {"1\nS 1 0 0 w 1,5 x 0\n", "tavex: f.txt, line 2: expected an integer for the multiplicity code of family 1, found 'x'"},
      {"1\nS 1 0 0 w 1 / 0\n", "tavex: f.txt, line 2: family 1 ends at a '/' before its eight fields"},
      {"1\nS 99999 0 0 w 1 x 0\n", "tavex: f.txt, line 2: the index 99999 of family 1 is too large (at most 32767 in magnitude)"},
      {"x\n", "tavex: f.txt, line 1: expected an integer for num_letti (the number of families), found 'x'"},
      {"2147483647\nS 1 0 0 w 1 x 0\n", "tavex: f.txt, line 3: expected a text for the type letter of family 2, found the end of the file"},
  };
  for (const auto& c : cases) {
    FacetRun r = facets(c.text, 1);
    EXPECT_EQ(r.outcome.kind, Outcome::file_error) << c.text;
    EXPECT_EQ(r.outcome.error, c.error);
    EXPECT_EQ(r.file_after, c.text);
  }
}

TEST(FacetFile, ValuesConversionAndBaseCount) {
  FacetRun r = facets("4\nB 0 0 1 w 0 x 1\nB 1 1 1 w 2.5 x 1\nS 1 0 1 b 2 x 1\nB 1 1 0 w 1 x 1\nextra line ignored\n");
  ASSERT_EQ(r.outcome.kind, Outcome::ok) << r.outcome.error;
  const std::vector<Family>& f = r.inputs.families;
  ASSERT_EQ(f.size(), 4u);
  ASSERT_EQ(r.planes.planes.size(), 4u);
  EXPECT_EQ(f[0].w, 0.0);
  EXPECT_EQ(f[1].w, 2.5);
  EXPECT_EQ(f[2].w, 1.0 * 2.0 / std::sqrt(2.0));  // w = b sqrt(h^2+k^2) / |n|
  EXPECT_EQ(f[3].type, 'B');
  EXPECT_EQ(f[2].hkl, (std::array<int, 3>{1, 0, 1}));
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(f[i].code, 1);
    EXPECT_EQ(f[i].rule, 1);
    EXPECT_EQ(f[i].plane_count, 1);
    EXPECT_EQ(r.planes.planes[i].w, f[i].w);
    EXPECT_EQ(r.planes.planes[i].family, static_cast<int>(i));
  }
}

// The base families that lead the file count their planes; an (n n l) family of code 0 or -1 prints the count.
TEST(FacetFile, LeadingBaseFamiliesCountTheirPlanes) {
  FacetRun r = facets("4\nB 0 0 1 w 0.5 x 1\nB 1 1 1 w 1.25 x -1\nS 1 0 0 w 3.0 x 0\nB 2 2 1 w 1 x 0\n");
  ASSERT_EQ(r.outcome.kind, Outcome::ok) << r.outcome.error;
  EXPECT_EQ(r.outcome.console,
            " num_base =  9\n\n  >>>>> out.normals-multiplicity.txt :: Normals with their explicit multiplicity\n"
            " --------------------------------------------------------------------------------\n");
}

TEST(FacetFile, UnderALatticeWAndBFollowItsNormalsAndTheGroupSetsTheCounts) {
  const double a = 2.507, c = 4.069;
  const Crystal hcp = settle_crystal("hexagonal:2.507,4.069", "6/mmm");
  // (1 0 1) on the hexagonal cell: G = b1 + b3, |G_xy| = 2 / (a sqrt 3), |G| = sqrt(4 / (3 a^2) + 1 / c^2).
  const double g_xy = 2.0 / (a * std::sqrt(3.0)), g = std::sqrt(4.0 / (3.0 * a * a) + 1.0 / (c * c));
  // Codes 7 and 3 would stop the plain run: the group ignores them.
  // A base keeps its code: one substrate plane.
  const std::string text = "4\nB 0 0 1 w 0.5 x 1\nS 1 0 1 b 2 x 7\nS 0 0 1 w 1.5 x 3\nS 1 1 0 w 1.2 x 1\n";
  FacetRun r = facets(text, 0, 1.0, "f.txt", hcp);
  ASSERT_EQ(r.outcome.kind, Outcome::ok) << r.outcome.error << r.outcome.console;
  ASSERT_EQ(r.inputs.families.size(), 4u);
  const Family* f = r.inputs.families.data() + 1;
  EXPECT_NEAR(f[0].w, 2.0 * g_xy / g, 1e-15);  // b times the xy part of the Cartesian unit normal
  EXPECT_EQ(f[1].w, 1.5);
  EXPECT_EQ(f[-1].plane_count, 1);
  EXPECT_EQ(f[0].plane_count, 12);
  EXPECT_EQ(f[1].plane_count, 2);
  EXPECT_EQ(f[2].plane_count, 6);
  ASSERT_EQ(r.planes.planes.size(), 21u);
  EXPECT_EQ(r.planes.planes[0].type, 'B');
  EXPECT_EQ(r.planes.planes[1].hkl, (std::array<int, 3>{1, 0, 1}));  // the family's own indices first
  const std::string note = "every S family is expanded by the group; their multiplicity codes are ignored";
  const size_t at = r.outcome.console.find(note);
  EXPECT_NE(at, std::string::npos) << r.outcome.console;
  EXPECT_EQ(r.outcome.console.find(note, at + 1), std::string::npos) << "said once";

  // Mode 1: w = factor d_hkl = factor / |G|.
  FacetRun m = facets("1\nS 1 0 1 w 99 x 1\n", 1, 10.0, "f.txt", settle_crystal("hexagonal:2.507,4.069", ""));
  ASSERT_EQ(m.outcome.kind, Outcome::ok) << m.outcome.error;
  EXPECT_NEAR(m.inputs.families[0].w, 10.0 / g, 1e-14);
  EXPECT_EQ(m.inputs.families[0].plane_count, 1);  // no group: the code's rule
}

TEST(FacetFile, ModeOneRewritesAtomicallyAndReadsBackTheSameDoubles) {
  TempDir d;
  d.write("f.txt", "3\nS 1 1 1 w 99 x 0\nS 1 0 1 b 2 x -1\nB 1 2 3 w 0 x 1\ndropped line\n");
  test::StageEnv env(d.path());
  Inputs v;
  v.control = control_with("f.txt", 1, 0.7);
  read_facet_file(env.dir, env.console, v);
  const std::vector<double> first = {v.families[0].w, v.families[1].w, v.families[2].w};
  EXPECT_EQ(first[0], 0.7 / std::sqrt(3.0));
  EXPECT_EQ(first[1], std::sqrt(1.0) * (0.7 / std::sqrt(2.0)) / std::sqrt(2.0));  // recomputed, then converted
  const std::string rewritten = d.read("f.txt");
  const auto lines = test::lines_of(rewritten);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], " 3");
  EXPECT_EQ(lines[2].substr(0, 15), " S 1 0 1  w  0.");  // a b line comes back as a w line
  EXPECT_NE(env.console.take().find("  ---> ATTENTION: file ' " + padded("f.txt") +
                                         " ' has been overwritten with the new w's !!\n"),
            std::string::npos);
  for (const auto& e : std::filesystem::directory_iterator(d.path()))  // no temporary file left behind
    EXPECT_EQ(e.path().filename().string().find(".tavex-"), std::string::npos) << e.path();

  // Mode 0 on the rewritten file gives the same doubles.
  Inputs w;
  w.control = control_with("f.txt");
  read_facet_file(env.dir, env.console, w);
  EXPECT_EQ(w.families[0].w, first[0]);
  EXPECT_EQ(w.families[1].w, first[1]);
  EXPECT_EQ(w.families[2].w, first[2]);
  EXPECT_EQ(d.read("f.txt"), rewritten);
}

TEST(FacetFile, BlankNameIsRefusedBeforeOpening) {
  FacetRun r = facets("0\n", 0, 1.0, "");
  EXPECT_EQ(r.outcome.error, "tavex: Input_TAVEX.input, line 2: the facet file name is blank");
}

TEST(FacetFile, NoFamilies) {
  for (const char* count : {"0", "-3"}) {
    FacetRun r = facets(std::string(count) + "\nS 1 0 0 w 1 x 0\n", 1);
    ASSERT_EQ(r.outcome.kind, Outcome::ok);
    EXPECT_TRUE(r.inputs.families.empty());
    EXPECT_TRUE(r.planes.planes.empty());
    EXPECT_EQ(r.file_after, std::string(" ") + count + "\n");
  }
}

TEST(FacetFile, PlaneListReadsBackAsCodeOneFamilies) {
  TempDir d;
  d.write("f.txt", "3\nB 0 0 1 w 0.5 x 1\nS 1 1 1 w 1.25 x -1\nS 2 1 0 b 3 x 0\n");
  test::StageEnv env(d.path());
  Inputs v;
  v.control = control_with("f.txt");
  read_facet_file(env.dir, env.console, v);
  const Planes pv = expand_families(v);
  write_plane_file(pv, env.dir, env.console);
  std::filesystem::copy_file(d / "out.normals-multiplicity.txt", d / "planes.txt");
  Inputs w;
  w.control = control_with("planes.txt");
  read_facet_file(env.dir, env.console, w);
  ASSERT_EQ(w.families.size(), pv.planes.size());
  for (size_t p = 0; p < pv.planes.size(); ++p) {
    EXPECT_EQ(w.families[p].hkl, pv.planes[p].hkl) << p;
    EXPECT_EQ(w.families[p].type, pv.planes[p].type);
    EXPECT_NEAR(w.families[p].w, pv.planes[p].w, 5e-6);  // the list carries five decimals
    EXPECT_EQ(w.families[p].plane_count, 1);
  }
}
