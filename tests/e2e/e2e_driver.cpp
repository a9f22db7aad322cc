// The whole program as a user runs it: banner, stage sequence, stops and their
// exit statuses, Euler check, files that must (not) be left behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.hpp"

using namespace tavex::test;

namespace {

const char* const kBanner =
    "\n"
    " **********************************************************************\n"
    "                          WELCOME TO\n"
    "                            TAVEX\n"
    "              A code for the WULFF CONSTRUCTION in 3D\n"
    "\n"
    "                    Version TAVEX.v02.00\n"
    "\n"
    " **********************************************************************\n"
    "\n"
    " Everything is read from the file «Input_TAVEX.input»\n"
    "\n";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(Driver, CubeRunsThroughEveryStageAndPassesEuler) {
  TempDir d;
  d.write("Input_TAVEX.input", control_file("cube.txt"));
  d.write("cube.txt", cube_facets());
  const RunResult r = run_tavex(d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.substr(0, std::string(kBanner).size()), kBanner);
  EXPECT_TRUE(contains(r.out, " FINISHED FACET:  1  /  6   {times_inside =  4 }\n"));
  EXPECT_TRUE(contains(r.out, " FINISHED FACET:  6  /  6   {times_inside =  8 }\n"));
  EXPECT_TRUE(contains(r.out, " HERE:\n 6  -  12  +  8   ==  2\n\n EULER WINS: The strength of Pure MATH !!\n"));
  EXPECT_TRUE(r.out.ends_with(
      " ++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n"
      " ++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n"
      " NORMAL END of the code\n THE END\n\n"));
  for (const char* f : {"out.normals-multiplicity.txt", "temp.vertices-in.dat", "temp.vertices-out.dat",
                        "out.vertici_per_comsol.dat", "out.vertices.dat", "out.distance-vertices-B.dat",
                        "out.plot-gnuplot.plt", "out.gnuplot.xyz", "out.edges_length.dat", "out.bound-vertices.dat",
                        "out.AREAS.dat", "out.coordinates-baricenter-facets.xyz", "temp.valore.txt",
                        "temp.areas.vertexrandom", "out.gnuplot-triangulation-facets.xyz", "out.colored-surfaces.xyz",
                        "out.solid_by_points.xyz", "ordinato.txt", "out.volume.dat", "out.beta_facets.dat",
                        "out.groups.dat", "out.beta_groups.dat", "out.AR.dat"}) {
    EXPECT_TRUE(d.exists(f)) << f;
  }
  EXPECT_EQ(d.read("out.vertici_per_comsol.dat"), "");
  EXPECT_EQ(lines_of(d.read("temp.vertices-in.dat")).size(), 8u);
  EXPECT_FALSE(d.exists("out.atomistic-cell.cls"));
}

// The filling switched off: no lattice is made (kind 5 would ask for c on standard input) and no atom file written.
TEST(Driver, FillingSwitchedOffDoesNothingElse) {
  TempDir d;
  d.write("Input_TAVEX.input", control_file("cube.txt", 0, 1.0, 0, 5, -1.0));
  d.write("cube.txt", cube_facets());
  const RunResult r = run_tavex(d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "\n :::: NO Atomistic Cell REQUIRED in «Input_TAVEX.input»\n"));
  EXPECT_FALSE(contains(r.out, "Dammi spostamento c"));
  EXPECT_FALSE(contains(r.out, "Handling atomistic cell"));
  for (const char* f : {"temp.all-atoms.xyz", "out.atomistic-inside-gnuplot.xyz", "out.atomistic-plot.plt",
                        "out.atomistic-cell.cls"})
    EXPECT_FALSE(d.exists(f)) << f;
}

TEST(Driver, EmptyPlaneSetEndsWithZeroEulerAndWarning) {
  TempDir d;
  d.write("Input_TAVEX.input", control_file("none.txt"));
  d.write("none.txt", "0\n");
  d.write("out.vertici_per_comsol.dat", "kept\n");
  d.write("out.AREAS.dat", "stale result of an earlier run\n");
  const RunResult r = run_tavex(d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(contains(r.out, " HERE:\n 0  -  0  +  0   ==  0\n\n ***** ATTENTION ***** \n"
                              " ¡¡¡¿¿¿¿ EHHHH  ??" "?!! Is your solid closed ??? CHECK IT !!!!!!\n"));
  EXPECT_FALSE(contains(r.out, "FINISHED FACET"));
  EXPECT_EQ(d.read("temp.vertices-in.dat"), "");
  EXPECT_EQ(d.read("temp.vertices-out.dat"), "");
  EXPECT_EQ(d.read("out.vertici_per_comsol.dat"), "kept\n");
  EXPECT_FALSE(contains(d.read("out.AREAS.dat"), "stale"));
}

TEST(Driver, ProgressLinePrintedForEveryPlane) {
  TempDir d;
  d.write("Input_TAVEX.input", control_file("three.txt"));
  d.write("three.txt", "3\nS 1 0 0 w 1 x 1\nS 0 1 0 w 1 x 1\nS 0 0 1 w 1 x 1\n");
  const RunResult r = run_tavex(d.path());
  ASSERT_EQ(r.status, 0) << r.err;
  for (int i = 1; i <= 3; ++i)
    EXPECT_TRUE(contains(r.out, " FINISHED FACET:  " + std::to_string(i) + "  /  3   {times_inside =  1 }\n"));
}

TEST(Driver, StopsAndReadErrorsEndWithTheirStatus) {
  struct Case {
    const char* control;
    const char* facets;
    int status;
    const char* err;
  } cases[] = {
      {"t\nf.txt\n2 1.0\n0\n1\n1\n0\n1\n", "0\n", 1, "STOP ERROR: l_modulus_normals = 0 or 1 in 'Input_TAVEX.input'\n"},
      {"t\nf.txt\n1 0\n0\n1\n1\n0\n1\n", "0\n", 1, "STOP Error: factor_modulus MUST be > 0 in Input_TAVEX.input\n"},
      {"t\nf.txt\n0 1.0\n0\n1\n1\n0\n1\n", "1\nS 0 0 0 w 1 x 0\n", 1, ""},
      {"t\nf.txt\n0 1.0\n0\n1\n1\n0\n1\n", "1\nX 1 0 0 w 1 x 0\n", 1, "STOP ERROR\n"},
      {"t\nf.txt\none 1.0\n0\n1\n1\n0\n1\n", "0\n", 2,
       "tavex: Input_TAVEX.input, line 3: expected an integer for l_modulus_normals, found 'one'\n"},
      {"t\nmissing.txt\n0 1.0\n0\n1\n1\n0\n1\n", "0\n", 2,
       "tavex: missing.txt: cannot open for reading: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    TempDir d;
    d.write("Input_TAVEX.input", c.control);
    d.write("f.txt", c.facets);
    const RunResult r = run_tavex(d.path());
    EXPECT_EQ(r.status, c.status) << c.control << c.facets;
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(r.out.starts_with(kBanner));
    EXPECT_FALSE(contains(r.out, "NORMAL END"));
    EXPECT_EQ(d.read("f.txt"), c.facets);
  }
  TempDir none;
  const RunResult r = run_tavex(none.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tavex: Input_TAVEX.input: cannot open for reading: No such file or directory\n");
}
