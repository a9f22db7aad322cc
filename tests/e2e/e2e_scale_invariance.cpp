// Shapes do not depend on the unit: every w scaled by f gives the same vertices (scaled), edges, facets and
// Euler check, for f across twelve decades. The vertices come from the JSON export (every digit), the counts
// from the console's Euler check.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.hpp"

using namespace tavex::test;
namespace fs = std::filesystem;

namespace {

using Vec = std::array<double, 3>;

// families[i] and w[i] describe one facet line between them, so both lists need the same length.
// The bar marks the gap that facet_text fills with the scaled w.
struct Shape {
  std::string name;
  std::vector<std::string> families;  // "S h k l" and the rest of the line after w
  std::vector<double> w;
};

const Shape kShapes[] = {
    {"cube", {"S 1 0 0|x 0", "S 0 0 1|x -1"}, {1.0, 1.0}},
    {"fcc_example", {"S 1 1 1|x -1", "S 1 0 0|x -1", "S 0 0 1|x -1"}, {1.283, 1.627, 1.627}},
};

struct ScaledRun {
  int status = -1;
  std::string out, err;
  std::array<long long, 4> euler{};  // F, E, V, F - E + V
  std::vector<Vec> vertices;
};

// Builds the facet file: the family count, then one line per family with w times f put in place of
// the bar. The cube at f = 0.5 gives "2", "S 1 0 0 w 0.5 x 0" and "S 0 0 1 w 0.5 x -1".
std::string facet_text(const Shape& s, double f) {
  std::string t = std::to_string(s.families.size()) + "\n";
  for (size_t i = 0; i < s.families.size(); ++i) {
    const std::string& fam = s.families[i];
    const size_t bar = fam.find('|');
    char w[40];
    // Seventeen significant digits read back as the same double, so rounding in the text adds
    // nothing to the 1e-12 comparison.
    std::snprintf(w, sizeof w, "%.17g", s.w[i] * f);
    t += fam.substr(0, bar) + " w " + w + " " + fam.substr(bar + 1) + "\n";
  }
  return t;
}

ScaledRun run_scaled(const Shape& s, double f) {
  TempDir d;
  d.write("Input_TAVEX.input", control_file("shape.facets"));
  d.write("shape.facets", facet_text(s, f));
  const std::string cmd = "cd '" + d.path().string() + "' && '" TAVEX_BINARY "' --export json < /dev/null > run.out 2> run.err";
  const int raw = std::system(cmd.c_str());
  ScaledRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = d.read("run.out");
  r.err = d.read("run.err");
  const size_t here = r.out.find(" HERE:\n");
  if (here != std::string::npos) {
    // The marker is seven characters long, so reading starts on the line after it, for the cube "6
    // - 12 + 8 = 2"; the signs are read and dropped. Without the marker euler stays all zero and
    // fails the reference check for 2.
    std::istringstream line(r.out.substr(here + 7));
    std::string minus, plus, equals;
    line >> r.euler[0] >> minus >> r.euler[1] >> plus >> r.euler[2] >> equals >> r.euler[3];
  }
  if (!d.exists("out.summary.json")) return r;
  const std::string json = d.read("out.summary.json");
  const size_t start = json.find("\n  \"vertices\": [");
  const size_t end = json.find("\n  ],", start);
  if (start == std::string::npos || end == std::string::npos) return r;
  std::istringstream list(json.substr(start + 16, end - start - 16));
  std::string row;
  while (std::getline(list, row)) {
    const size_t open = row.find('[');
    if (open == std::string::npos) continue;
    Vec v{};
    // A row counts only if all three numbers parse; a lost row shows up as a vertex count
    // different from V.
    if (std::sscanf(row.c_str() + open, "[%lf, %lf, %lf]", &v[0], &v[1], &v[2]) == 3) r.vertices.push_back(v);
  }
  return r;
}

}  // namespace

TEST(ScaleInvariance, SameSolidScaledAtEveryFactor) {
  for (const Shape& s : kShapes) {
    const ScaledRun ref = run_scaled(s, 1.0);
    ASSERT_EQ(ref.status, 0) << s.name << ref.err;
    ASSERT_EQ(ref.euler[3], 2) << s.name;
    ASSERT_FALSE(ref.vertices.empty()) << s.name;
    ASSERT_EQ(static_cast<long long>(ref.vertices.size()), ref.euler[2]) << s.name;
    for (const double f : {1e-6, 3.7e-5, 1e-3, 0.5, 20.0, 1e3, 4.2e4, 1e6}) {
      SCOPED_TRACE(s.name + " with every w times " + std::to_string(f));
      const ScaledRun r = run_scaled(s, f);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.euler, ref.euler) << "F, E, V and the Euler check";
      EXPECT_NE(r.out.find("EULER WINS"), std::string::npos);
      ASSERT_EQ(r.vertices.size(), ref.vertices.size());
      for (size_t v = 0; v < r.vertices.size(); ++v) {
        // The tolerance grows with f, so the check is equally strict at both ends: 1e-18 at f =
        // 1e-6 and 1e-6 at f = 1e6. Vertices are matched by index, so their order must not change
        // with the scale either.
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(r.vertices[v][c], f * ref.vertices[v][c], 1e-12 * f) << "vertex " << v + 1 << " axis " << c;
      }
    }
  }
}
