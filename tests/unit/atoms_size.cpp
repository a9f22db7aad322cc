// The size factor for a target atom count: synthetic step counts with a known answer, a real lattice count
// checked against the counts on either side of the factor found, and the refused targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "lattice_points.hpp"
#include "tavex/atoms.hpp"
#include "tavex/crystal.hpp"
#include "tavex/errors.hpp"
#include "tavex/particle.hpp"
#include "tavex/search.hpp"
#include "tavex/sites.hpp"

using namespace tavex;
using namespace tavex::test;

namespace {

// Atoms of the cuboctahedron of k shells: 1, 13, 55, 147, 309, ... (k held below overflow: the search
// tries factors up to 2^40)
long long magic(long long k) {
  k = std::min(k, 100000LL);
  return (10 * k * k * k + 15 * k * k + 11 * k + 3) / 3;
}

// The closest of the magic counts to n, the smaller at equal distance: the answer by enumeration.
long long closest_magic(long long n) {
  long long best = magic(0);
  for (long long k = 0; magic(k) <= 4 * n + 20; ++k)
    if (std::llabs(magic(k) - n) < std::llabs(best - n)) best = magic(k);
  return best;
}

}  // namespace

TEST(SizeByAtomCount, ClosestStepOfSyntheticCounts) {
  // Shells grow with the factor; the first shell appears at f = 0.7, so f = 1 holds 13 atoms.
  const auto shells = [](double f) { return magic(static_cast<long long>(std::floor(f / 0.7))); };
  // Nothing up to f = 37, then shells (the search must first grow the factor to find any atom).
  const auto late = [](double f) { return f < 37.0 ? 0LL : magic(static_cast<long long>(std::floor(f - 36.0))); };
  for (long long c : {13LL, 55LL, 147LL, 309LL, 561LL, 923LL}) {
    // Each magic count, its neighbours, and the midpoints to the next one (the tie goes to the smaller).
    const long long mid2 = c + (magic(1 + std::llround(std::cbrt(c * 0.3))) - c) / 2;
    for (long long n : {c - 1, c, c + 1, mid2 - 1, mid2, mid2 + 1}) {
      for (const auto& [name, count] : {std::pair<const char*, std::function<long long(double)>>{"shells", shells},
                                        {"late", late}}) {
        SCOPED_TRACE(std::string(name) + " N = " + std::to_string(n));
        const SizeByCount r = size_by_atom_count(count, n);
        EXPECT_EQ(r.count, closest_magic(n));
        EXPECT_EQ(count(r.factor), r.count);
        EXPECT_LT(r.evaluations, 120);
      }
    }
  }
  // A tie: 34 is 21 from both 13 and 55.
  EXPECT_EQ(size_by_atom_count(shells, 34).count, 13);
  EXPECT_EQ(size_by_atom_count(shells, 35).count, 55);
  // Every count reachable: hit exactly.
  const auto smooth = [](double f) { return static_cast<long long>(std::floor(1000.0 * f * f * f)); };
  for (long long n : {1LL, 7LL, 999LL, 1000LL, 123457LL}) EXPECT_EQ(size_by_atom_count(smooth, n).count, n);
  // The smallest cluster already holds 13: N = 1 gets those.
  const auto at_least_13 = [](double f) { return magic(1 + static_cast<long long>(std::floor(f))); };
  EXPECT_EQ(size_by_atom_count(at_least_13, 1).count, 13);
  EXPECT_EQ(size_by_atom_count(shells, 1).count, 1);
}

TEST(SizeByAtomCount, LatticeFillingCountsOnEitherSideAreNoCloser) {
  // fcc atoms inside a truncated octahedron whose w are all scaled by f.
  const Lattice3 fcc = cubic_lattice("fcc", 0.3);
  const auto count = [&](double f) {
    std::vector<Face> faces = family(1, 1, 1, 1.0 * f);
    for (const Face& g : family(1, 0, 0, 1.15 * f)) faces.push_back(g);
    return static_cast<long long>(points_inside(fcc, faces, static_cast<int>(std::ceil(f * 2.0 / 0.3)) + 2).size());
  };
  for (long long n : {2LL, 100LL, 586LL, 2000LL, 4999LL}) {
    SCOPED_TRACE("N = " + std::to_string(n));
    const SizeByCount r = size_by_atom_count(count, n);
    ASSERT_EQ(count(r.factor), r.count);
    const long long below = count(r.factor * (1 - 1e-11));
    const long long above = count(r.factor * (1 + 1e-11));
    // The step taken and the one on its other side: that one is farther, or as far and larger.
    if (r.count < n) {
      EXPECT_GT(above, n);
      EXPECT_GE(above - n, n - r.count);
    } else if (r.count > n) {
      EXPECT_LT(below, n);
      EXPECT_GT(n - below, r.count - n);
    }
    EXPECT_LE(std::llabs(r.count - n), std::llabs(below - n));
    EXPECT_LE(std::llabs(r.count - n), std::llabs(above - n));
  }
}

TEST(SizeByAtomCount, CappedCountsGiveTheExactSearchesResult) {
  // Above its cap a count may answer any larger number: the search must still find the exact search's factor and
  // count, for every rounding.
  const auto shells = [](double f) { return magic(static_cast<long long>(std::floor(f / 0.7))); };
  const auto late = [](double f) { return f < 37.0 ? 0LL : magic(static_cast<long long>(std::floor(f - 36.0))); };
  const auto smooth = [](double f) { return static_cast<long long>(std::floor(1000.0 * f * f * f)); };
  const auto at_least_13 = [](double f) { return magic(1 + static_cast<long long>(std::floor(f))); };
  for (const auto& count : std::vector<std::function<long long(double)>>{shells, late, smooth, at_least_13}) {
    const auto capped = [&](double f, long long cap) {
      const long long n = count(f);
      return n <= cap ? n : cap + 1 + static_cast<long long>(f * 7.0) % 5;
    };
    for (Rounding rounding : {Rounding::closest, Rounding::above, Rounding::below}) {
      for (long long n : {1LL, 12LL, 13LL, 34LL, 35LL, 560LL, 999LL, 123457LL}) {
        SCOPED_TRACE("N = " + std::to_string(n) + " rounding " + std::to_string(static_cast<int>(rounding)));
        SizeByCount exact, bounded;
        bool exact_failed = false, bounded_failed = false;
        try {
          exact = size_by_atom_count(count, n, kMaxAtomTarget, rounding);
        } catch (const UsageError&) {
          exact_failed = true;
        }
        try {
          bounded = size_by_capped_count(capped, n, kMaxAtomTarget, rounding);
        } catch (const UsageError&) {
          bounded_failed = true;
        }
        ASSERT_EQ(exact_failed, bounded_failed);
        EXPECT_EQ(exact.factor, bounded.factor);
        EXPECT_EQ(exact.count, bounded.count);
      }
    }
  }
}

TEST(SizeByAtomCount, FactorOfTheFillingIsThatOfCountingEachFactor) {
  // scale_to_atom_count against the search on a filling count per factor (the scaled planes over the cells of
  // the scaled vertices' box, count_inside): the same factor and count, bit for bit, on integer and Cartesian
  // normals, a base plane, several lattices and targets near and on steps of the count.
  struct Case {
    std::vector<FamilyInput> families;
    const char* lattice;
    const char* group;
    FillingLattice filling;
  };
  const std::vector<FamilyInput> gold = {{'S', {1, 1, 1}, 'w', 1.283, 1}, {'S', {1, 0, 0}, 'w', 1.627, 1},
                                         {'S', {1, 1, 0}, 'w', 1.5, 1}};
  std::vector<FamilyInput> based = gold;
  based.push_back({'B', {0, 0, -1}, 'w', 0.4, 1});
  const Case cases[] = {
      {gold, "cubic:4.08", "m-3m", filling_lattice(3, 4.08)},
      {gold, "", "m-3m", filling_lattice(2, 0.31)},
      {{{'S', {1, 1, 1}, 'w', 1.0, 1}, {'S', {2, 1, 0}, 'w', 1.21, 1}}, "", "m-3m", filling_lattice(4, 0.35)},
      {{{'S', {1, 0, 0}, 'w', 1.0, 1}, {'S', {0, 0, 1}, 'w', 1.3, 1}, {'S', {1, 1, 1}, 'w', 1.25, 1}},
       "tetragonal:3,3.6", "4/mmm", filling_lattice(1, 3.0)},
      {based, "cubic:4.08", "m-3m", filling_lattice(3, 4.08)},
  };
  for (const Case& c : cases) {
    const Inputs inputs = make_inputs(c.families, settle_crystal(c.lattice, c.group));
    const CrystalLattice* cell = inputs.crystal.lattice ? &*inputs.crystal.lattice : nullptr;
    Planes planes = expand_families(inputs);
    prepare_planes(planes, cell);
    const InsideSearch found = inside_records(PlaneSet(planes), 1, false);
    const auto count = [&](double f) {
      Planes scaled = planes;
      for (Plane& p : scaled.planes) p.w = p.w * f;
      prepare_planes(scaled, cell);
      Polyhedron box;
      for (const VertexRecord& r : found.records)
        box.printed_vertices.push_back({printed_value(r.x[0] * f, kVertexDecimals),
                                        printed_value(r.x[1] * f, kVertexDecimals),
                                        printed_value(r.x[2] * f, kVertexDecimals)});
      return count_inside(scaled, box, c.filling);
    };
    for (long long n : {1LL, 40LL, 79LL, 500LL, 1000LL, 4999LL, 5527LL, 20000LL}) {
      for (Rounding rounding : {Rounding::closest, Rounding::above, Rounding::below}) {
        SCOPED_TRACE(std::string(c.lattice) + " N = " + std::to_string(n) + " rounding " +
                     std::to_string(static_cast<int>(rounding)));
        SizeByCount oracle;
        try {
          oracle = size_by_atom_count(count, n, kMaxAtomTarget, rounding);
        } catch (const UsageError&) {
          EXPECT_THROW(scale_to_atom_count(inputs, c.filling, n, 1, rounding), UsageError);
          continue;
        }
        const SizeByAtoms size = scale_to_atom_count(inputs, c.filling, n, 1, rounding);
        EXPECT_EQ(size.factor, oracle.factor);
        EXPECT_EQ(size.count, oracle.count);
      }
    }
  }
}

TEST(SizeByAtomCount, RefusedTargets) {
  const auto shells = [](double f) { return magic(static_cast<long long>(std::floor(f))); };
  const auto capped = [](double f) { return std::min(magic(static_cast<long long>(std::floor(f))), 309LL); };
  const auto empty = [](double) { return 0LL; };
  struct Case {
    std::function<long long(double)> count;
    long long n;
    const char* message;
  };
  const Case cases[] = {
      {shells, 0, "--atoms 0: the atom count must be at least 1"},
      {shells, -5, "--atoms -5: the atom count must be at least 1"},
      {shells, kMaxAtomTarget + 1, "--atoms 2000000001: at most 2000000000 atoms can be asked for"},
      {capped, 1000, "--atoms 1000: no size of the solid holds that many atoms of the lattice"},
      {empty, 10, "--atoms 10: no size of the solid holds that many atoms of the lattice"},
  };
  for (const Case& c : cases) {
    try {
      size_by_atom_count(c.count, c.n);
      ADD_FAILURE() << "no error for " << c.n;
    } catch (const UsageError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}
