// Values too wide for the fixed fields of the result files: the run goes on with
// the values in memory, writes the wide value in full after a blank (its line
// grows) and names each overflowing file and field once.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.hpp"

using namespace tavex::test;

namespace {

std::string apex_facets() {
  // In mode 1 every (h k 1) plane passes through (0, 0, factor): 13 families of
  // 8 planes and (0 0 1) meet there, 105 planes in one vertex.
  const int hk[13][2] = {{2, 1}, {3, 1}, {3, 2}, {4, 1}, {4, 3}, {5, 1}, {5, 2},
                         {5, 3}, {5, 4}, {6, 1}, {6, 5}, {7, 1}, {7, 2}};
  std::string s = "14\n";
  for (const auto& p : hk) s += "S " + std::to_string(p[0]) + ' ' + std::to_string(p[1]) + " 1 w 1 x 0\n";
  return s + "S 0 0 1 w 1 x -1\n";
}

// The tokens of a line, as a free-format reader splits it.
std::vector<std::string> tokens(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

}  // namespace

TEST(Overflow, WideValuesAreWrittenInFullAndNotedOnce) {
  struct Case {
    const char* what;
    std::string facets;
    int mode;
    const char* euler;                   // the HERE line of the Euler check
    std::vector<std::string> noted;      // "file: field (descriptor)" parts every run of this case notes
    size_t line;                        // a vertex line of out.vertices.dat (1: the first vertex)
    std::vector<std::string> vertex;    // its tokens up to the plane count
    size_t vertex_planes;
  } cases[] = {
      {"a vertex on 105 planes", apex_facets(), 1, " 17  -  32  +  17   ==  2",
       {"out.vertices.dat: field 5 (i2)"}, 1, {"1", "0.00000", "0.00000", "1.00000", "x", "105"}, 105},
      {"the cube with w = 2e6", "2\nS 1 0 0 w 2e6 x 0\nS 0 0 1 w 2e6 x -1\n", 0, " 6  -  12  +  8   ==  2",
       {"out.vertices.dat: field 2 (f13.5)", "out.AREAS.dat: field 5 (f20.10)", "out.volume.dat: field 2 (f20.10)",
        "out.normals-multiplicity.txt: field 6 (f10.5)"},
       8, {"8", "-2000000.00000", "-2000000.00000", "-2000000.00000", "x", "3"}, 3},
      // 1000000.00000 fills its f13.5 field exactly: after the digits of the coordinate before it, it is set apart.
      {"the cube with w = 1e6", "2\nS 1 0 0 w 1e6 x 0\nS 0 0 1 w 1e6 x -1\n", 0, " 6  -  12  +  8   ==  2",
       {"out.vertices.dat: field 3 (f13.5)", "out.vertices.dat: field 4 (f13.5)"},
       1, {"1", "1000000.00000", "1000000.00000", "1000000.00000", "x", "3"}, 3},
  };
  for (const auto& c : cases) {
    TempDir d;
    d.write("Input_TAVEX.input", control_file("f.txt", c.mode, 1.0));
    d.write("f.txt", c.facets);
    const RunResult r = run_tavex(d.path());
    ASSERT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_NE(r.out.find(std::string(" HERE:\n") + c.euler + "\n"), std::string::npos) << c.what;

    const std::vector<std::string> notes = lines_of(r.err);
    EXPECT_EQ(std::set<std::string>(notes.begin(), notes.end()).size(), notes.size()) << c.what << ": a note twice";
    for (const std::string& n : notes) {
      EXPECT_EQ(n.rfind("tavex: note: ", 0), 0u) << n;
      const std::string file = n.substr(13, n.find(':', 13) - 13);
      EXPECT_TRUE(d.exists(file)) << n;
    }
    for (const std::string& part : c.noted) EXPECT_NE(r.err.find(part), std::string::npos) << c.what << ": " << part;

    const std::vector<std::string> vertex = tokens(lines_of(d.read("out.vertices.dat"))[c.line]);
    ASSERT_EQ(vertex.size(), 6 + c.vertex_planes) << c.what;
    EXPECT_EQ(std::vector<std::string>(vertex.begin(), vertex.begin() + 6), c.vertex) << c.what;
  }
}
