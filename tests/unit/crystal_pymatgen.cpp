// The crystal module against pymatgen: its point-group operations, and the equivalent planes
// (as WulffShape expands them), spacings and normals of a hexagonal metal and of rutile.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tavex/crystal.hpp"
#include "test_support.hpp"

using namespace tavex;
using tavex::test::TempDir;

namespace {

// Runs a Python script as a child process and holds its printed values against the crystal
// functions. Both tests first skip when the import probe fails, then turn the script's output into
// lines of words and walk them with an index advanced by hand, because a record's length depends
// on its content. One test compares sets of integer matrices per point group, the other cell
// parameters, spacings, normals and equivalent planes per structure.
const char* const kPython = "/usr/bin/python3";

// A child ended by a signal gives -1, which no exit status (0 to 255) can equal, so comparing with
// 0 is enough to detect failure.
int shell(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A missing interpreter also counts as absent, since the shell then returns a nonzero status.
bool have_pymatgen() { return shell(std::string(kPython) + " -c 'import pymatgen.core' >/dev/null 2>&1") == 0; }

// The oracle's output lines, split into words.
std::vector<std::vector<std::string>> oracle(const std::string& args) {
  TempDir d;
  const std::filesystem::path script =
      std::filesystem::path(TAVEX_SOURCE_DIR) / "tests" / "fixtures" / "crystal" / "pymatgen_crystal.py";
  // The error stream gets its own file, so that warnings cannot mix with the records and the text
  // can be shown on failure.
  const std::string cmd = std::string(kPython) + " " + script.string() + " " + args + " >" + (d / "out").string() +
                          " 2>" + (d / "err").string();
  // Not an ASSERT, which needs a void function; after a failure the callers still get whatever was
  // printed.
  EXPECT_EQ(shell(cmd), 0) << d.read("err");
  std::vector<std::vector<std::string>> out;
  for (const std::string& line : test::lines_of(d.read("out"))) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    // Dropping blank lines lets callers read word 0 of each returned line without a check.
    if (!w.empty()) out.push_back(w);
  }
  return out;
}

}  // namespace

TEST(Pymatgen, EveryPointGroupHasPymatgensOperations) {
  if (!have_pymatgen()) GTEST_SKIP() << "pymatgen is not installed for " << kPython;
  // pymatgen knows one setting per symbol; its -3m is the -31m setting.
  const auto ours_for = [](const std::string& theirs) { return theirs == "-3m" ? std::string("-31m") : theirs; };
  std::string args = "groups";
  // Three symbols are not requested, hence the 3 subtracted in the last check.
  for (const std::string& s : point_group_symbols())
    if (s != "312" && s != "31m" && s != "-31m") args += " '" + s + "'";
  const auto lines = oracle(args);
  std::set<std::string> seen;
  for (size_t i = 0; i < lines.size();) {
    ASSERT_EQ(lines[i].size(), 3u);
    ASSERT_EQ(lines[i][0], "group");
    const std::string symbol = lines[i][1];
    const size_t n = std::stoul(lines[i][2]);
    std::set<IntMat3> theirs;
    for (size_t k = 1; k <= n; ++k) {
      IntMat3 m{};
      // Row-major order: word 5 goes to m[1][2].
      for (int e = 0; e < 9; ++e) m[e / 3][e % 3] = std::stoi(lines[i + k][e]);
      theirs.insert(m);
    }
    const PointGroup g = point_group(ours_for(symbol));
    // Sets make the comparison independent of the order in which either side lists its operations.
    const std::set<IntMat3> ours(g.direct.begin(), g.direct.end());
    EXPECT_EQ(ours, theirs) << symbol;
    seen.insert(symbol);
    // Skips the header and its n rows: with n = 12, a header at 0 is followed by the next at 13.
    i += n + 1;
  }
  // Without this, empty output would pass, as the loop would never run.
  EXPECT_EQ(seen.size(), point_group_symbols().size() - 3);
}

TEST(Pymatgen, HexagonalMetalAndRutilePlanes) {
  if (!have_pymatgen()) GTEST_SKIP() << "pymatgen is not installed for " << kPython;
  struct Case {
    std::string structure, lattice;
    std::vector<Hkl> planes;
  } cases[] = {
      {"hcp", "hexagonal:2.507,4.069", {{0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 0, 2}}},
      {"rutile", "tetragonal:4.594,2.959", {{1, 1, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {1, 1, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.structure);
    std::ostringstream args;
    args << "structure " << c.structure;
    for (const Hkl& p : c.planes) args << ' ' << p[0] << ',' << p[1] << ',' << p[2];
    const auto lines = oracle(args.str());
    ASSERT_GE(lines.size(), 2u);
    ASSERT_EQ(lines[0][0], "pointgroup");
    const CrystalLattice lat = parse_lattice(c.lattice);
    ASSERT_EQ(lines[1][0], "lattice");
    const double params[] = {lat.a, lat.b, lat.c, lat.alpha, lat.beta, lat.gamma};
    // Confirms that both sides describe the same cell before any plane is compared.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(std::stod(lines[1][i + 1]), params[i], 1e-12);
    const PointGroup g = point_group(lines[0][1]);  // the structure's own point group, as pymatgen names it
    check_group_fits(g, lat);
    size_t planes_seen = 0;
    // No increment here: the image loop below moves i from the plane line to the next plane or the
    // end.
    for (size_t i = 2; i < lines.size();) {
      ASSERT_EQ(lines[i][0], "plane");
      const Hkl hkl{std::stoi(lines[i][1]), std::stoi(lines[i][2]), std::stoi(lines[i][3])};
      EXPECT_NEAR(d_spacing(lat, hkl), std::stod(lines[i][4]), 1e-12 * std::stod(lines[i][4]));
      const Vec3 u = unit_normal(lat, hkl);
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(u[j], std::stod(lines[i][5 + j]), 1e-12);
      std::set<Hkl> theirs;
      for (++i; i < lines.size() && lines[i][0] == "image"; ++i)
        theirs.insert({std::stoi(lines[i][1]), std::stoi(lines[i][2]), std::stoi(lines[i][3])});
      const std::vector<Hkl> o = orbit(g, hkl);
      EXPECT_EQ(std::set<Hkl>(o.begin(), o.end()), theirs) << hkl[0] << hkl[1] << hkl[2];
      // The set comparison hides repeats; equal sizes show that the orbit lists no plane twice.
      EXPECT_EQ(o.size(), theirs.size());
      ++planes_seen;
    }
    EXPECT_EQ(planes_seen, c.planes.size());
  }
}
