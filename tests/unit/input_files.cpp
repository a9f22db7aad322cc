// The control file and the facet family file: reading rules, echo, checks, stops,
// the b conversion, mode 1 and the rewrite of the facet file.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "input/input.hpp"
#include "test_support.hpp"
#include "textio/errors.hpp"
#include "textio/free_reader.hpp"

using namespace tavex;
using tavex::test::TempDir;

namespace {

const std::string kPad(44, ' ');  // "f.txt" padded to 50 characters: 5 + 45

// Fills a name with blanks up to kNameLength, the width at which the messages tested here show the
// facet file name. The name must not be longer than kNameLength: the subtraction would wrap and
// the string constructor would throw. The 60-character name of the echo test is therefore searched
// for as it is.
std::string padded(const std::string& s) { return s + std::string(kNameLength - s.size(), ' '); }

// What a stage left behind, in a form the tests can compare. stop_text is filled only for a stop
// and error only for a file error. The console text is kept for all three kinds.
struct Outcome {
  enum Kind { ok, stop, file_error } kind = ok;
  std::string stop_text;
  std::string console;
  std::string error;
};

Outcome run_stage(Variables& v, const std::function<void(Variables&)>& stage) {
  Outcome r;
  try {
    stage(v);
  } catch (const Stop& s) {
    r.kind = Outcome::stop;
    r.stop_text = s.has_text() ? s.text() : "";
  } catch (const FileError& e) {
    r.kind = Outcome::file_error;
    r.error = e.what();
  }
  r.console = v.console.take_memory();
  return r;
}

Outcome control(const std::string& text) {
  TempDir d;
  d.write("Input_TAVEX.input", text);
  Variables v = test::variables_in(d.path());
  return run_stage(v, read_file_input);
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
          "\n"
          "3 /\n"         // read continues: the empty line is skipped? no: each read starts at the next line
          "0.5\n"
          "1\n"
          "4\n");
  Variables v = test::variables_in(d.path());
  // line 5 is empty, so type_lattice is read from line 6 and every later value shifts by one line.
  read_file_input(v);
  EXPECT_EQ(v.name_file_facet, padded("dir with blanks/facets.txt"));
  EXPECT_EQ(v.l_modulus_normals, 0);
  EXPECT_EQ(v.factor_modulus, 2.5);
  EXPECT_EQ(v.l_do_atomistic, 1);
  EXPECT_EQ(v.type_lattice, 3);
  EXPECT_EQ(v.lattice_const, 0.5);
  EXPECT_EQ(v.l_sort_atomistic, 1);
  EXPECT_EQ(v.num_equal_segments_by_points, 4);
  EXPECT_EQ(v.console.take_memory(),
            " -----> Input file for facet is « " + padded("dir with blanks/facets.txt") + " »\n"
            " -----> NOTE: If the name is not completely read:\n"
            "        open module -> search name_file_facet -> change length -> recompile \n"
            " -----> l_modulus_normals, factor_modulus =  0 2.5000000000000000\n"
            "       ==> w read from the file ' " + padded("dir with blanks/facets.txt") + " '\n");

  d.write("Input_TAVEX.input", "t\n" + long_name + "\n1 0.5\n0\n1\n1.0\n0\n1\n");
  Variables w = test::variables_in(d.path());
  read_file_input(w);
  EXPECT_EQ(w.name_file_facet, long_name);  // the whole name, never a cut one
  const std::string out = w.console.take_memory();
  EXPECT_NE(out.find("       ==> w = 0.50000000000000000  x  1/sqrt(h^2+k^2+l^2)  for all\n"), std::string::npos);
  EXPECT_NE(out.find("       ==> the file ' " + long_name + " ' will be OVERWRITTEN\n"), std::string::npos);
}

TEST(ControlFile, SlashKeepsUnfilledValues) {
  TempDir d;
  d.write("Input_TAVEX.input", "t\nf\n0 /\n0\n1\n1.0\n0\n1\n");
  Variables v = test::variables_in(d.path());
  v.factor_modulus = 7.0;
  read_file_input(v);
  EXPECT_EQ(v.factor_modulus, 7.0);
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
  Variables v = test::variables_in(empty.path());
  EXPECT_EQ(run_stage(v, read_file_input).error,
            "tavex: Input_TAVEX.input: cannot open for reading: No such file or directory");
}

namespace {

struct FacetRun {
  Outcome outcome;
  std::string file_after;
  Variables v;
};

FacetRun facets(const std::string& text, int mode = 0, double factor = 1.0) {
  TempDir d;
  d.write("f.txt", text);
  FacetRun r{{}, {}, test::variables_in(d.path())};
  r.v.name_file_facet = padded("f.txt");
  r.v.l_modulus_normals = mode;
  r.v.factor_modulus = factor;
  r.outcome = run_stage(r.v, read_input);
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
    // Equality with the whole console text also proves that no other message came before or after
    // the one expected.
    EXPECT_EQ(r.outcome.console, c.console) << c.text;
    EXPECT_EQ(r.file_after, c.text);
  }
}

TEST(FacetFile, ReadErrorsNameFileLineAndFamily) {
  // A comma separates fields, so "1,5" is read as w = 1 followed by 5 in the place of the x, and
  // the x then arrives where the multiplicity code is expected. The count 2147483647 must reach
  // the missing second family and fail there exactly as the count 3 does.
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
    // Mode 1 would rewrite the file, so the unchanged text below shows that all families are read
    // before anything is written.
    FacetRun r = facets(c.text, 1);
    EXPECT_EQ(r.outcome.kind, Outcome::file_error) << c.text;
    EXPECT_EQ(r.outcome.error, c.error);
    EXPECT_EQ(r.file_after, c.text);
  }
}

TEST(FacetFile, ValuesConversionAndBaseCount) {
  FacetRun r = facets("4\nB 0 0 1 w 0 x 1\nB 1 1 1 w 2.5 x 1\nS 1 0 1 b 2 x 1\nB 1 1 0 w 1 x 1\nextra line ignored\n");
  ASSERT_EQ(r.outcome.kind, Outcome::ok) << r.outcome.error;
  ASSERT_EQ(r.v.esup.size(), 4u);
  EXPECT_EQ(r.v.esup(1), 0.0);
  EXPECT_EQ(r.v.esup(2), 2.5);
  EXPECT_EQ(r.v.prod(2), std::sqrt(3.0) * 2.5);
  EXPECT_EQ(r.v.esup(3), 1.0 * 2.0 / std::sqrt(2.0));  // w = b sqrt(h^2+k^2) / |n|
  EXPECT_EQ(r.v.prod(3), std::sqrt(2.0) * (1.0 * 2.0 / std::sqrt(2.0)));
  EXPECT_EQ(r.v.type_surf(4), 'B');
  EXPECT_TRUE(r.v.bfinito);
  EXPECT_EQ(r.v.num_base, 2);  // the B after the first S is not a leading base family
}

TEST(FacetFile, ModeOneRewritesAtomicallyAndReadsBackTheSameDoubles) {
  TempDir d;
  d.write("f.txt", "3\nS 1 1 1 w 99 x 0\nS 1 0 1 b 2 x -1\nB 1 2 3 w 0 x 1\ndropped line\n");
  Variables v = test::variables_in(d.path());
  v.name_file_facet = padded("f.txt");
  v.l_modulus_normals = 1;
  v.factor_modulus = 0.7;
  read_input(v);
  const std::vector<double> first = {v.esup(1), v.esup(5), v.esup(v.esup.size())};
  EXPECT_EQ(first[0], 0.7 / std::sqrt(3.0));
  EXPECT_EQ(first[1], std::sqrt(1.0) * (0.7 / std::sqrt(2.0)) / std::sqrt(2.0));  // recomputed, then converted
  const std::string rewritten = d.read("f.txt");
  const auto lines = test::lines_of(rewritten);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], " 3");
  EXPECT_EQ(lines[2].substr(0, 15), " S 1 0 1  w  0.");  // a b line comes back as a w line
  EXPECT_NE(v.console.take_memory().find("  ---> ATTENTION: file ' " + padded("f.txt") +
                                         " ' has been overwritten with the new w's !!\n"),
            std::string::npos);
  for (const auto& e : std::filesystem::directory_iterator(d.path()))  // no temporary file left behind
    EXPECT_EQ(e.path().filename().string().find(".tavex-"), std::string::npos) << e.path();

  // Mode 0 on the rewritten file gives the same doubles.
  Variables w = test::variables_in(d.path());
  w.name_file_facet = padded("f.txt");
  read_input(w);
  EXPECT_EQ(w.esup(1), first[0]);
  EXPECT_EQ(w.esup(5), first[1]);
  EXPECT_EQ(w.esup(w.esup.size()), first[2]);
  EXPECT_EQ(d.read("f.txt"), rewritten);
}

TEST(FacetFile, BlankNameIsRefusedBeforeOpening) {
  FacetRun r = facets("0\n");
  r.v.name_file_facet = std::string(kNameLength, ' ');
  EXPECT_EQ(run_stage(r.v, read_input).error, "tavex: Input_TAVEX.input, line 2: the facet file name is blank");
}

TEST(FacetFile, NoFamilies) {
  for (const char* count : {"0", "-3"}) {
    FacetRun r = facets(std::string(count) + "\nS 1 0 0 w 1 x 0\n", 1);
    ASSERT_EQ(r.outcome.kind, Outcome::ok);
    EXPECT_EQ(r.v.normali.rows(), 0u);
    EXPECT_EQ(r.file_after, std::string(" ") + count + "\n");
  }
}

TEST(FacetFile, PlaneListReadsBackAsCodeOneFamilies) {
  TempDir d;
  d.write("f.txt", "3\nB 0 0 1 w 0.5 x 1\nS 1 1 1 w 1.25 x -1\nS 2 1 0 b 3 x 0\n");
  Variables v = test::variables_in(d.path());
  v.name_file_facet = padded("f.txt");
  read_input(v);
  std::filesystem::copy_file(d / "out.normals-multiplicity.txt", d / "planes.txt");
  Variables w = test::variables_in(d.path());
  w.name_file_facet = padded("planes.txt");
  read_input(w);
  ASSERT_EQ(w.normali.rows(), v.normali.rows());
  ASSERT_EQ(w.gruppi.size(), v.normali.rows());
  for (size_t p = 1; p <= v.normali.rows(); ++p) {
    for (size_t c = 1; c <= 3; ++c) EXPECT_EQ(w.normali(p, c), v.normali(p, c)) << p;
    EXPECT_EQ(w.type_surf(p), v.type_surf(p));
    EXPECT_NEAR(w.esup(p), v.esup(p), 5e-6);  // the list carries five decimals
    EXPECT_EQ(w.gruppi(p), 1);
  }
}
