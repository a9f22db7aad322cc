// The inside records of the triple search, found without trying every triple, equal the full search's byte for
// byte, on hand-made sets and on the plane sets the legacy readers make of the golden inputs; the search split by
// first plane gives the run's scratch files and progress lines for any thread count.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "io/free_format.hpp"
#include "legacy/legacy.hpp"
#include "tavex/planes.hpp"
#include "tavex/search.hpp"
#include "test_support.hpp"

namespace tavex {
namespace {

using test::PlaneSpec;

// The triple search as the run made it before it was split: one PlaneSet, every triple in order, each inside
// test counted.
InsideSearch brute_force(const Planes& planes) {
  const int M = static_cast<int>(planes.planes.size());
  PlaneSet set(planes);
  InsideSearch s;
  size_t hint = 0;
  double p[3];
  for (int i = 0; i < M; ++i) {
    long long tests = 0;
    for (int j = i + 1; j < M; ++j)
      for (int k = j + 1; k < M; ++k) {
        if (!set.intersect(i, j, k, p)) continue;
        ++tests;
        if (set.inside(p, hint)) s.records.push_back({{p[0], p[1], p[2]}, {i, j, k}});
      }
    s.inside_calls.push_back(tests);
  }
  return s;
}

std::string bits(const VertexRecord& r) {
  std::string s;
  for (double x : r.x) s += std::to_string(std::bit_cast<uint64_t>(x)) + " ";
  for (int q : r.planes) s += std::to_string(q) + " ";
  return s;
}

void expect_same_search(const Planes& model_planes, const std::string& what) {
  const InsideSearch want = brute_force(model_planes);
  const PlaneSet planes(model_planes);
  for (unsigned threads : {1u, 2u, 15u}) {
    for (bool sensitive : {true, false}) {
      const InsideSearch got = sensitive ? inside_records(planes, threads) : triple_search_records(planes, threads);
      ASSERT_EQ(got.records.size(), want.records.size()) << what << " threads " << threads << " " << sensitive;
      for (size_t r = 0; r < want.records.size(); ++r)
        ASSERT_EQ(bits(got.records[r]), bits(want.records[r])) << what << " record " << r;
      ASSERT_EQ(got.inside_calls, want.inside_calls) << what << " threads " << threads;
    }
  }
}

Planes planes_in(const std::vector<PlaneSpec>& specs) {
  Planes planes = test::make_planes(specs);
  prepare_planes(planes);
  return planes;
}

// Integer normals with components in [-m, m], not all zero.
std::array<int, 3> random_normal(std::mt19937& g, int m) {
  std::uniform_int_distribution<int> d(-m, m);
  for (;;) {
    std::array<int, 3> n{d(g), d(g), d(g)};
    if (n[0] || n[1] || n[2]) return n;
  }
}

double norm_of(const std::array<int, 3>& n) { return std::sqrt(double(n[0] * n[0] + n[1] * n[1] + n[2] * n[2])); }

TEST(InsideRecords, HandMadeSolids) {
  const std::vector<std::pair<std::string, std::vector<PlaneSpec>>> cases = {
      {"cube", {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1}}},
      // every corner also on a {111} plane: eight vertices on four planes each
      {"cube and octahedron through its corners",
       {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1},
        {1, 1, 1, std::sqrt(3.0)}, {-1, 1, 1, std::sqrt(3.0)}, {1, -1, 1, std::sqrt(3.0)}, {1, 1, -1, std::sqrt(3.0)},
        {-1, -1, 1, std::sqrt(3.0)}, {-1, 1, -1, std::sqrt(3.0)}, {1, -1, -1, std::sqrt(3.0)},
        {-1, -1, -1, std::sqrt(3.0)}}},
      // exact copies, a multiple of a normal, the same plane as S and B
      {"copies", {{1, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1},
                  {0, 0, 1, 1}, {0, 0, -1, 1}, {0, 0, 1, 1, 'B'}, {0, 1, 0, 1}}},
      {"open: three planes", {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}}},
      {"open: a wedge", {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1.2}, {-1, -1, -1, 1}}},
      {"two planes", {{1, 0, 0, 1}, {0, 1, 0, 1}}},
      {"empty", {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 1.5, 'B'}}},
      // empty, but within the inside test's slack: a slab thinner than 1e-5
      {"slab within the slack",
       {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 1 + 4e-6, 'B'}}},
      {"flat: base and top coincide",
       {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 0.5}, {0, 0, 1, 0.5, 'B'}}},
      // a plane just beyond a corner: inside within the slack, but not on it
      {"a plane grazing a corner",
       {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1},
        {1, 1, 1, std::sqrt(3.0) - 3e-6}, {1, 1, 1, std::sqrt(3.0) + 3e-6}, {3, 2, 1, 6 / std::sqrt(14.0) - 1e-7}}},
  };
  for (const auto& [name, specs] : cases) {
    expect_same_search(planes_in(specs), name);
  }
}

TEST(InsideRecords, RandomPlaneSets) {
  std::mt19937 g(17);
  // the last two: enough planes for the near sets to go by the cells of the normals' directions
  for (int trial = 0; trial < 42; ++trial) {
    const int m = 1 + trial % 4;
    const int M = trial < 40 ? 4 + static_cast<int>(g() % 40) : 300;
    std::vector<PlaneSpec> specs;
    std::uniform_real_distribution<double> w(0.5, 2.0);
    // a vertex many planes pass through, exactly as far as rounding allows
    const std::array<double, 3> q{0.3, -0.2, 0.5};
    for (int r = 0; r < M; ++r) {
      const auto n = random_normal(g, m);
      const int kind = static_cast<int>(g() % 10);
      if (kind == 0 && !specs.empty()) {
        specs.push_back(specs[g() % specs.size()]);  // an exact copy
      } else if (kind == 1) {
        const double through = (n[0] * q[0] + n[1] * q[1] + n[2] * q[2]) / norm_of(n);
        if (through > 0) specs.push_back({n[0], n[1], n[2], through});
      } else if (kind == 2 && trial % 5 == 0) {
        specs.push_back({n[0], n[1], n[2], -w(g), 'B'});
      } else {
        specs.push_back({n[0], n[1], n[2], w(g)});
      }
    }
    expect_same_search(planes_in(specs), "trial " + std::to_string(trial));
  }
}

// The plane sets the input stage makes from the golden fixtures' files.
TEST(InsideRecords, GoldenFixtureInputs) {
  const std::filesystem::path root = std::filesystem::path(TAVEX_SOURCE_DIR) / "tests/fixtures/golden";
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    if (!std::filesystem::exists(entry.path() / "Input_TAVEX.input")) continue;
    // A copy: the input stage rewrites a mode-1 facet file.
    test::TempDir copy;
    for (const auto& f : std::filesystem::directory_iterator(entry.path()))
      if (f.is_regular_file()) std::filesystem::copy_file(f.path(), copy.path() / f.path().filename());
    test::StageEnv env(copy.path());
    Planes planes;
    try {
      Inputs inputs;
      inputs.control = read_control_file(env.dir, env.console);
      read_facet_file(env.dir, env.console, inputs);
      planes = expand_families(inputs);
    } catch (const std::exception&) {
      continue;  // a fixture of a failing input
    }
    prepare_planes(planes);
    expect_same_search(planes, entry.path().filename().string());
    ++seen;
  }
  EXPECT_GE(seen, 5);
}

// The 282-plane bench case: its families written as the bench writes them.
TEST(InsideRecords, ManyPlaneBenchCase) {
  test::TempDir dir;
  dir.write("many.facets", test::many_plane_facets());
  dir.write("Input_TAVEX.input", test::control_file("many.facets"));
  test::StageEnv env(dir.path());
  Inputs inputs;
  inputs.control = read_control_file(env.dir, env.console);
  read_facet_file(env.dir, env.console, inputs);
  Planes planes = expand_families(inputs);
  prepare_planes(planes);
  ASSERT_EQ(planes.planes.size(), 282u);
  expect_same_search(planes, "many");
}

// The run's search, for any thread count, writes the scratch files and progress lines of the plain triple
// loop; without scratch it writes no file and gives the same records and progress lines.
TEST(InsideRecords, RunSearchWritesTheScratchFilesOfThePlainLoop) {
  std::mt19937 g(5);
  std::vector<PlaneSpec> specs;
  for (int r = 0; r < 60; ++r) {
    const auto n = random_normal(g, 3);
    specs.push_back({n[0], n[1], n[2], 1.0 + 0.01 * (r % 7)});
  }
  specs.push_back(specs[7]);  // a copy
  const Planes model_planes = planes_in(specs);
  const int M = static_cast<int>(model_planes.planes.size());
  TextBuffer want_in, want_out, want_console;
  {
    PlaneSet set(model_planes);
    size_t hint = 0;
    long long tests = 0;
    double p[3];
    for (int i = 0; i < M; ++i) {
      for (int j = i + 1; j < M; ++j)
        for (int k = j + 1; k < M; ++k) {
          if (!set.intersect(i, j, k, p)) continue;
          const bool in = set.inside(p, hint);
          ++tests;
          free_line(in ? want_in : want_out, p[0], p[1], p[2], i + 1, j + 1, k + 1, true, in);
        }
      free_line(want_console, "FINISHED FACET: ", i + 1, " / ", M, "  {times_inside = ", tests, "}");
    }
  }
  const std::string in_text = want_in.take(), out_text = want_out.take();
  const std::string console_text = want_console.take();
  const InsideSearch want = brute_force(model_planes);
  for (bool scratch : {true, false}) {
    for (unsigned threads : {1u, 2u, 15u}) {
      test::TempDir dir;
      test::StageEnv env(dir.path());
      std::vector<VertexRecord> got;
      if (scratch) {
        got = search_with_scratch_files(model_planes, env.dir, env.console, threads);
      } else {
        InsideSearch s = inside_records(PlaneSet(model_planes), threads);
        print_search_progress(s, env.console);
        got = std::move(s.records);
      }
      EXPECT_EQ(got, want.records) << threads << " " << scratch;
      EXPECT_EQ(env.console.take(), console_text) << threads << " " << scratch;
      if (scratch) {
        EXPECT_EQ(dir.read("temp.vertices-in.dat"), in_text) << threads;
        EXPECT_EQ(dir.read("temp.vertices-out.dat"), out_text) << threads;
      } else {
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "temp.vertices-in.dat"));
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "temp.vertices-out.dat"));
      }
    }
  }
}

}  // namespace
}  // namespace tavex
