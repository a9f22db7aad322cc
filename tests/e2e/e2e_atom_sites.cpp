// Atom sites and size by atom count through the real program: cn per atom against ASE's neighbour list, the
// site counts of closed-form clusters and of a supported box, --atoms against the counts on either side of
// the factor it reports, the facet file it leaves alone, and the values it refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "test_support.hpp"

namespace fs = std::filesystem;
using namespace tavex::test;

namespace {

// Seventeen significant digits bring a finite double back unchanged, so the program works with the
// very w the test computed.
std::string real(double x) {
  char b[32];
  std::snprintf(b, sizeof b, "%.17g", x);
  return b;
}

// The --sites table: "name count" rows, facet rows keyed "facet <family name>".
std::map<std::string, long long> site_table(const std::string& out) {
  // An output without the table gives an empty map, which callers see as a missing key.
  std::map<std::string, long long> t;
  const size_t from = out.find(".... Atom sites");
  if (from == std::string::npos) return t;
  // Name, count and an optional tail. A row "facet 24 S 1 1 1" is stored as "facet S 1 1 1" with
  // 24, while "facet 24" alone is stored as "facet".
  static const std::regex row(R"(^\s+(\w+)\s+(\d+)(?:\s+(\S.*))?$)");
  for (const std::string& line : lines_of(out.substr(from))) {
    std::smatch m;
    // The next section's rule ends the table; without this stop, later lines of the same shape
    // would be taken for rows.
    if (line.find("=====") != std::string::npos) break;
    if (!std::regex_match(line, m, row)) continue;
    t[m[3].matched ? m[1].str() + " " + m[3].str() : m[1].str()] = std::stoll(m[2]);
  }
  return t;
}

// The count of the cell file's line on standard output.
long long atom_count(const std::string& out) {
  // The result is -1 when the line is absent, a value that no real count can equal.
  static const std::regex line(R"(out\.atomistic-cell\.cls .*\{\s*(\d+)\s+atoms\})");
  std::smatch m;
  return std::regex_search(out, m, line) ? std::stoll(m[1]) : -1;
}

// A run with the atomistic filling. The lattice numbers follow the cases below: 1 sc, 2 bcc, 3
// fcc, 4 diamond, 5 hexagonal.
struct Filling {
  int lattice;
  double a;
  std::string facets;
  std::string stdin_text;  // c of the hexagonal lattice
};

// Writes the two input files only; a caller with a hexagonal lattice must pass stdin_text to
// run_tavex itself. Mode 1 makes the program rewrite f.facets.
void prepare(const TempDir& d, const Filling& s, int mode = 0, double factor = 1.0) {
  d.write("Input_TAVEX.input", control_file("f.facets", mode, factor, 1, s.lattice, s.a, 1, 1));
  d.write("f.facets", s.facets);
}

// {111} at w111, {100} at w100: a truncated octahedron.
std::string truncated(double w111, double w100) {
  // The six {100} planes come as two families: code 0 on 1 0 0 gives the four side planes, and
  // code -1 on 0 0 1 gives top and bottom. The site table therefore counts them under two names.
  return "3\nS 1 1 1 w " + real(w111) + " x -1\nS 1 0 0 w " + real(w100) + " x 0\nS 0 0 1 w " + real(w100) + " x -1\n";
}

TEST(AtomSites, NeighbourCountsEqualAseOnTheProgramsAtoms) {
  struct Case {
    const char* name;
    Filling setup;
    double cutoff;  // (d1 + d2) / 2 of the lattice, in ångström
  };
  const double s2 = std::sqrt(2.0), s3 = std::sqrt(3.0);
  const std::string supported =
      "4\nB 0 0 1 w 0.3 x 1\nS 1 1 1 w 1.283 x -1\nS 1 0 0 w 1.627 x -1\nS 0 0 1 w 1.627 x -1\n";
  // Each cutoff lies midway between the first and second neighbour distances, so rounding in the
  // coordinates cannot move an atom across it. For bcc with a = 1 these are 0.866 and 1, which
  // gives 0.933.
  const std::vector<Case> cases = {
      {"sc", {1, 1.0, truncated(5.0, 4.2), ""}, (1 + s2) / 2},
      {"bcc", {2, 1.0, truncated(5.0, 4.2), ""}, (s3 / 2 + 1) / 2},
      {"fcc", {3, 4.08, truncated(20.0, 25.362), ""}, (4.08 / s2 + 4.08) / 2},
      {"diamond", {4, 1.0, truncated(3.0, 2.6), ""}, (s3 / 4 + 1 / s2) / 2},
      {"hexagonal", {5, 1.0, truncated(5.0, 4.2), "1.6\n"}, (1.0 + 1.6) / 2},
      {"fcc supported", {3, 0.25, supported, ""}, (0.25 / s2 + 0.25) / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    prepare(d, c.setup);
    const RunResult r = run_tavex(d.path(), c.setup.stdin_text, {"--export", "xyz,json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Standard error joins standard output, so a failure of the reader shows its reason in the
    // assertion text.
    const std::string cmd = std::string(TAVEX_SYSTEM_PYTHON) + " " + TAVEX_SOURCE_DIR +
                            "/tests/e2e/readers/check_sites.py '" + d.path().string() + "' " + real(c.cutoff) + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = ::pclose(p);
    std::printf("%s: %s", c.name, out.c_str());
    // Exit status 77 from the reader means skip. The macro returns from the test body, so the
    // cases after this one are not run either.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << out;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  }
}

TEST(AtomSites, ClosedFormClusters) {
  struct Case {
    std::string name;
    Filling setup;
    std::map<std::string, long long> expected;
  };
  std::vector<Case> cases;
  const double s3 = std::sqrt(3.0);
  // fcc octahedra of n = 2k + 1 atoms per edge (a = 1, planes midway between lattice layers).
  for (long long k : {1, 2, 3}) {
    // Each of the 8 triangles has (n - 2)(n - 3) / 2 atoms inside its rim, and each of the 12
    // edges n - 2 between its corners. For n = 3 this gives 0 facet and 12 edge atoms; with 6
    // corners and 19 atoms in total, 1 is left as bulk.
    const long long n = 2 * k + 1, facet = 4 * (n - 2) * (n - 3), edge = 12 * (n - 2);
    const long long count = n * (2 * n * n + 1) / 3;
    cases.push_back({"octahedron n=" + std::to_string(n),
                     {3, 1.0, "1\nS 1 1 1 w " + real((2 * k + 1) * 0.5 / s3) + " x -1\n", ""},
                     {{"atoms", count},
                      {"corner", 6},
                      {"edge", edge},
                      {"facet", facet},
                      {"bulk", count - 6 - edge - facet},
                      {"other", 0},
                      {"facet S 1 1 1", facet}}});
  }
  // fcc cuboctahedra of K shells: (10K^3 + 15K^2 + 11K + 3) / 3 atoms, 10K^2 + 2 at the surface.
  for (long long K : {2, 3, 4}) {
    // Triangles have K + 1 atoms per edge and squares too, so their insides hold (K - 1)(K - 2) /
    // 2 and (K - 1)^2 atoms, over 8 triangles and 6 squares. For K = 2: 55 atoms, and 12 + 24 + 0
    // + 6 = 42 at the surface.
    const long long tri = 4 * (K - 1) * (K - 2), sq = (K - 1) * (K - 1), edge = 24 * (K - 1);
    const long long count = (10 * K * K * K + 15 * K * K + 11 * K + 3) / 3;
    cases.push_back({"cuboctahedron K=" + std::to_string(K),
                     {3, 1.0, truncated((2 * K + 1) * 0.5 / s3, (K + 0.5) * 0.5), ""},
                     {{"atoms", count},
                      {"surface", 10 * K * K + 2},
                      {"corner", 12},
                      {"edge", edge},
                      {"facet", tri + 6 * sq},
                      {"other", 0},
                      {"facet S 1 1 1", tri},
                      {"facet S 1 0 0", 4 * sq},
                      {"facet S 0 0 1", 2 * sq}}});
  }
  // sc cubes of n = 2m + 1 atoms per edge.
  for (long long m : {1, 2}) {
    // The planes at m + 0.5 lie half a cell beyond the outermost layer. For m = 1 the 27 atoms
    // split into 8 corners, 12 edge, 6 facet and 1 bulk.
    const long long n = 2 * m + 1, f = (n - 2) * (n - 2);
    cases.push_back({"sc cube n=" + std::to_string(n),
                     {1, 1.0, "2\nS 1 0 0 w " + real(m + 0.5) + " x 0\nS 0 0 1 w " + real(m + 0.5) + " x -1\n", ""},
                     {{"atoms", n * n * n},
                      {"corner", 8},
                      {"edge", 12 * (n - 2)},
                      {"facet", 6 * f},
                      {"bulk", (n - 2) * (n - 2) * (n - 2)},
                      {"other", 0},
                      {"facet S 1 0 0", 4 * f},
                      {"facet S 0 0 1", 2 * f}}});
  }
  // An sc box of 5 x 5 x 4 on a base: the interface is its lowest layer, the perimeter that layer's rim.
  {
    // The base at 0.5 and the top at 4.5 enclose the layers z = 1 to 4. The 100 atoms split into 8
    // + 32 + 42 + 18. Interface (25) and perimeter (16) count bottom-layer atoms a second time, so
    // they are not part of that sum.
    const long long n = 5, h = 4;
    cases.push_back({"sc box on a base",
                     {1, 1.0, "3\nB 0 0 1 w 0.5 x 1\nS 1 0 0 w 2.5 x 0\nS 0 0 1 w 4.5 x 1\n", ""},
                     {{"atoms", n * n * h},
                      {"corner", 8},
                      {"edge", 8 * (n - 2) + 4 * (h - 2)},
                      {"facet", 2 * (n - 2) * (n - 2) + 4 * (n - 2) * (h - 2)},
                      {"bulk", (n - 2) * (n - 2) * (h - 2)},
                      {"facet B 0 0 1", (n - 2) * (n - 2)},
                      {"facet S 1 0 0", 4 * (n - 2) * (h - 2)},
                      {"interface", n * n},
                      {"perimeter", 4 * (n - 1)}}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    prepare(d, c.setup);
    const RunResult r = run_tavex(d.path(), "", {"--sites"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto table = site_table(r.out);
    for (const auto& [key, value] : c.expected) {
      // Asserted first, because at() below would throw on a missing key and hide the printed
      // table.
      ASSERT_TRUE(table.count(key)) << key << "\n" << r.out;
      EXPECT_EQ(table.at(key), value) << key;
    }
    // The table and the cell file's line report the same atoms in two places of the output.
    EXPECT_EQ(table.at("atoms"), atom_count(r.out));
  }
}

const Filling kFcc{3, 0.408, truncated(2.0, 2.5362), ""};  // examples/atomistic-fcc

TEST(SizeByAtoms, ClosestCountAgainstTheCountsBesideTheFactor) {
  for (long long target : {100LL, 2000LL, 12345LL}) {
    SCOPED_TRACE(target);
    TempDir d;
    prepare(d, kFcc);
    const std::string facets = d.read("f.facets");
    const RunResult r = run_tavex(d.path(), "", {"--atoms", std::to_string(target), "--export", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::smatch m;
    // The factor is kept as printed text too, because the JSON must hold the same digits.
    ASSERT_TRUE(
        std::regex_search(r.out, m, std::regex(R"(--atoms \d+ :: every w multiplied by (\S+) \{(\d+)  atoms\})")))
        << r.out;
    const double factor = std::strtod(m[1].str().c_str(), nullptr);
    const long long reached = std::stoll(m[2]);
    EXPECT_EQ(reached, atom_count(r.out));
    EXPECT_NE(d.read("out.summary.json")
                  .find("\"size\": {\"target\": " + std::to_string(target) + ", \"factor\": " + m[1].str() +
                        ", \"count\": " + m[2].str() + "}"),
              std::string::npos);
    EXPECT_EQ(d.read("f.facets"), facets);
    // The same solid from a facet file scaled by hand, a little below and above the factor.
    std::set<long long> beside;
    // The factor sits where atoms cross a plane, so a step of 1e-9 to either side gives the count
    // before and after the crossing. The set has one element if both runs agree.
    for (double side : {1 - 1e-9, 1 + 1e-9}) {
      TempDir e;
      prepare(e, {3, 0.408, truncated(2.0 * factor * side, 2.5362 * factor * side), ""});
      const RunResult s = run_tavex(e.path());
      ASSERT_EQ(s.status, 0) << s.err;
      beside.insert(atom_count(s.out));
    }
    ASSERT_TRUE(beside.count(reached)) << "the factor is not at a step of the count";
    for (long long other : beside) {
      const long long gap = std::llabs(other - target), got = std::llabs(reached - target);
      // The other count must be farther from the target, or equally far and not smaller, so a tie
      // goes to the smaller count. With target 100, reaching 98 beside 102 passes, but reaching
      // 102 beside 98 fails.
      EXPECT_TRUE(gap > got || (gap == got && other >= reached)) << other << " is closer to " << target;
    }
  }
}

TEST(SizeByAtoms, ModeOneFacetFileAsWithoutTheOption) {
  // Mode 1 rewrites the facet file with w = factor / |n| on every run; --atoms scales in memory only.
  std::string plain, sized;
  // Both runs rewrite the file with factor 2; if the scale found for 500 atoms leaked into the
  // rewrite, the two texts would differ.
  for (const bool atoms : {false, true}) {
    TempDir d;
    prepare(d, kFcc, 1, 2.0);
    const RunResult r = atoms ? run_tavex(d.path(), "", {"--atoms", "500"}) : run_tavex(d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    (atoms ? sized : plain) = d.read("f.facets");
  }
  EXPECT_EQ(sized, plain);
}

TEST(SizeByAtoms, RefusedValuesAndOptionsWithoutTheFilling) {
  struct Case {
    std::vector<std::string> args;
    bool filling;
    std::string message;
  };
  // The messages are searched as parts of standard error, so a row may give just the beginning.
  // 2000000001 is one above the accepted limit.
  const std::vector<Case> cases = {
      {{"--atoms", "0"}, true, "'--atoms' needs a positive integer, found '0'"},
      {{"--atoms", "-7"}, true, "'--atoms' needs a positive integer"},
      {{"--atoms", "many"}, true, "'--atoms' needs a positive integer, found 'many'"},
      {{"--atoms", "2000000001"}, true, "--atoms 2000000001: at most 2000000000 atoms can be asked for"},
      {{"--atoms", "100"}, false, "--atoms needs the atomistic filling"},
      {{"--sites"}, false, "--sites needs the atomistic filling"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir d;
    prepare(d, kFcc);
    // The same input with the filling switched off, so the option itself is what gets refused.
    if (!c.filling) d.write("Input_TAVEX.input", control_file("f.facets", 0, 1.0, 0, 3, 0.408, 1, 1));
    const RunResult r = run_tavex(d.path(), "", c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    std::set<std::string> files;
    for (const auto& e : fs::directory_iterator(d.path())) files.insert(e.path().filename().string());
    // The two inputs are still alone in the directory: the refusal comes before a result file is
    // created.
    EXPECT_EQ(files, (std::set<std::string>{"Input_TAVEX.input", "f.facets"}));
  }
}

TEST(AtomSites, OptionsThatOnlyWriteFilesLeaveStandardOutputAlone) {
  TempDir d;
  prepare(d, kFcc);
  const RunResult plain = run_tavex(d.path());
  const RunResult json = run_tavex(d.path(), "", {"--export", "json,xyz"});
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(json.out, plain.out);
  // Without --sites the table must stay out of the output, even though the JSON export was
  // compared as well.
  EXPECT_EQ(plain.out.find("Atom sites"), std::string::npos);
}

}  // namespace
