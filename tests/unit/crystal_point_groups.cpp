// Point groups on Miller indices: generation, orbits, the fit to the lattice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tavex/crystal.hpp"

using namespace tavex;

namespace {

// A lattice of the group's crystal family with no extra symmetry (c != a, angles off 90).
std::string own_lattice(const std::string& needs) {
  // Searches the group's requirement text for the name of a family. A group that names none of
  // them gets the last cell, with no two lengths equal and no right angle. The monoclinic cell
  // leaves only beta away from 90, which makes b the unique axis.
  if (needs.find("cubic") != std::string::npos) return "cubic:3.61";
  if (needs.find("hexagonal") != std::string::npos) return "hexagonal:2.507,4.069";
  if (needs.find("tetragonal") != std::string::npos) return "tetragonal:4.594,2.959";
  if (needs.find("orthorhombic") != std::string::npos) return "orthorhombic:4.76,10.2,5.98";
  if (needs.find("monoclinic") != std::string::npos) return "5.1,6.2,7.3,90,103.5,90";
  return "5.1,6.2,7.3,80,95.5,103";
}

// The Cartesian matrix of a fractional-coordinate operation: Q = D^T R B (D rows a_i, B rows b_i).
Mat3 cartesian(const IntMat3& r, const CrystalLattice& lat) {
  // Starts at zero because the loops add into it. Read from the right, B turns a Cartesian vector
  // into fractional coordinates, R acts on those, and D^T turns the result back into Cartesian
  // ones. This needs a_i · b_j to be 1 or 0, without a factor 2π.
  Mat3 q{};
  for (int m = 0; m < 3; ++m)
    for (int n = 0; n < 3; ++n)
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) q[m][n] += lat.direct[i][m] * r[i][j] * lat.reciprocal[j][n];
  return q;
}

std::string message_of(const std::string& symbol, const std::string& lattice) {
  try {
    // The symbol and the lattice are parsed inside the try block as well, so a mistake in either
    // comes back as its message and not as "(fits)".
    check_group_fits(point_group(symbol), parse_lattice(lattice));
  } catch (const CrystalError& e) {
    return e.what();
  }
  return "(fits)";
}

}  // namespace

TEST(PointGroups, OrdersAndOrbitSizes) {
  // Orders from the crystallographic tables; orbit sizes = order / site symmetry of the form.
  struct Case {
    std::string symbol;
    size_t order;
    // Planes with the number of distinct images each must have. They also tell apart settings of
    // equal order: under 3m (1 0 0) has 3 images and (1 1 0) has 6, under 31m it is the other way
    // round.
    std::vector<std::pair<Hkl, size_t>> forms;
  } cases[] = {
      {"1", 1, {{{1, 2, 3}, 1}}},
      {"-1", 2, {{{1, 2, 3}, 2}, {{0, 0, 1}, 2}}},
      {"2", 2, {{{1, 2, 3}, 2}, {{0, 1, 0}, 1}}},
      {"m", 2, {{{1, 2, 3}, 2}, {{1, 0, 1}, 1}}},
      {"2/m", 4, {{{1, 2, 3}, 4}, {{0, 1, 0}, 2}, {{1, 0, 1}, 2}}},
      {"222", 4, {{{1, 2, 3}, 4}, {{1, 0, 0}, 2}}},
      {"mm2", 4, {{{1, 2, 3}, 4}, {{0, 0, 1}, 1}, {{1, 0, 1}, 2}}},
      {"mmm", 8, {{{1, 2, 3}, 8}, {{1, 0, 0}, 2}, {{1, 1, 0}, 4}}},
      {"4", 4, {{{1, 2, 3}, 4}, {{0, 0, 1}, 1}}},
      {"-4", 4, {{{1, 2, 3}, 4}, {{0, 0, 1}, 2}}},
      {"4/m", 8, {{{1, 2, 3}, 8}, {{1, 0, 0}, 4}}},
      {"422", 8, {{{1, 2, 3}, 8}, {{0, 0, 1}, 2}, {{1, 0, 1}, 8}}},
      {"4mm", 8, {{{0, 0, 1}, 1}, {{1, 0, 0}, 4}, {{1, 1, 0}, 4}, {{1, 0, 1}, 4}, {{1, 2, 3}, 8}}},
      {"-42m", 8, {{{1, 2, 3}, 8}, {{1, 1, 1}, 4}}},
      {"4/mmm", 16, {{{0, 0, 1}, 2}, {{1, 0, 0}, 4}, {{1, 1, 0}, 4}, {{1, 0, 1}, 8}, {{1, 1, 1}, 8}, {{2, 1, 0}, 8}, {{1, 2, 3}, 16}}},
      {"3", 3, {{{1, 2, 3}, 3}, {{0, 0, 1}, 1}}},
      {"-3", 6, {{{1, 2, 3}, 6}, {{1, 0, 0}, 6}}},
      {"32", 6, {{{1, 2, 3}, 6}, {{1, 0, 0}, 6}, {{0, 0, 1}, 2}}},
      {"3m", 6, {{{1, 2, 3}, 6}, {{1, 0, 0}, 3}, {{1, 1, 0}, 6}}},
      {"-3m", 12, {{{0, 0, 1}, 2}, {{1, 0, 0}, 6}, {{1, 1, 0}, 6}, {{1, 0, 1}, 6}, {{1, 2, 3}, 12}}},
      {"312", 6, {{{1, 2, 3}, 6}, {{0, 0, 1}, 2}, {{1, 1, 0}, 6}}},
      {"31m", 6, {{{1, 2, 3}, 6}, {{1, 0, 0}, 6}, {{1, 1, 0}, 3}}},
      {"-31m", 12, {{{1, 2, 3}, 12}, {{0, 0, 1}, 2}, {{1, 0, 0}, 6}, {{1, 1, 0}, 6}}},
      {"6", 6, {{{1, 2, 3}, 6}, {{0, 0, 1}, 1}}},
      {"-6", 6, {{{1, 2, 3}, 6}, {{1, 0, 0}, 3}, {{0, 0, 1}, 2}}},
      {"6/m", 12, {{{1, 2, 3}, 12}, {{1, 0, 0}, 6}, {{1, 0, 1}, 12}}},
      {"622", 12, {{{1, 2, 3}, 12}, {{0, 0, 1}, 2}, {{1, 0, 0}, 6}, {{1, 0, 1}, 12}}},
      {"6mm", 12, {{{1, 2, 3}, 12}, {{0, 0, 1}, 1}, {{1, 0, 0}, 6}, {{1, 0, 1}, 6}}},
      {"-6m2", 12, {{{1, 2, 3}, 12}, {{0, 0, 1}, 2}}},
      {"6/mmm", 24, {{{0, 0, 1}, 2}, {{1, 0, 0}, 6}, {{1, 1, 0}, 6}, {{1, 0, 1}, 12}, {{1, 1, 2}, 12}, {{1, 2, 3}, 24}}},
      {"23", 12, {{{1, 2, 3}, 12}, {{1, 0, 0}, 6}, {{1, 1, 1}, 4}}},
      {"m-3", 24, {{{1, 0, 0}, 6}, {{1, 1, 0}, 12}, {{1, 1, 1}, 8}, {{2, 1, 0}, 12}, {{2, 1, 1}, 24}, {{3, 2, 1}, 24}}},
      {"432", 24, {{{1, 0, 0}, 6}, {{1, 1, 0}, 12}, {{1, 1, 1}, 8}, {{2, 1, 0}, 24}, {{3, 2, 1}, 24}}},
      {"-43m", 24, {{{1, 0, 0}, 6}, {{1, 1, 1}, 4}, {{2, 1, 1}, 12}, {{3, 2, 1}, 24}}},
      {"m-3m", 48, {{{1, 0, 0}, 6}, {{1, 1, 0}, 12}, {{1, 1, 1}, 8}, {{2, 1, 0}, 24}, {{2, 1, 1}, 24}, {{3, 2, 1}, 48}}},
  };
  // The table holds the 32 crystallographic point groups and the second settings 312, 31m and
  // -31m. A symbol added to the library without a row here makes the counts differ.
  EXPECT_EQ(point_group_symbols().size(), std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    const PointGroup g = point_group(c.symbol);
    EXPECT_EQ(g.symbol, c.symbol);
    // These stop the test at once, because the checks below divide the group into equal shares and
    // make sense only with the right order.
    ASSERT_EQ(g.direct.size(), c.order);
    ASSERT_EQ(g.miller.size(), c.order);
    for (const auto& [hkl, size] : c.forms) {
      const std::vector<Hkl> o = orbit(g, hkl);
      EXPECT_EQ(o.size(), size) << hkl[0] << hkl[1] << hkl[2];
      EXPECT_EQ(o.front(), hkl);
      // Orbit-stabiliser: every image is reached by order / size operations.
      std::map<Hkl, size_t> hits;
      // Counts how many operations lead to each image; a new key starts at zero. For m-3m on (1 0
      // 0) there are 48 operations and 6 images, so each count must be 8. Unequal counts would
      // mean a repeated or missing operation even where the orbit size is right.
      for (const IntMat3& n : g.miller) ++hits[transform(n, hkl)];
      EXPECT_EQ(hits.size(), o.size());
      for (const auto& [img, count] : hits) EXPECT_EQ(count * o.size(), c.order);
    }
  }
}

TEST(PointGroups, ClosedAndActingOnMillerIndicesAsPlaneNormals) {
  for (const std::string& symbol : point_group_symbols()) {
    SCOPED_TRACE(symbol);
    const PointGroup g = point_group(symbol);
    const CrystalLattice lat = parse_lattice(own_lattice(g.needs));
    // Throws, and so fails the test, if the chosen cell does not suit the group. The orthogonality
    // check below would be meaningless on such a cell.
    check_group_fits(g, lat);
    const auto in_group = [&](const IntMat3& m) { return std::find(g.direct.begin(), g.direct.end(), m) != g.direct.end(); };
    // A finite set of invertible matrices that is closed under products also holds the identity
    // and the inverses, so this one check covers the group property.
    for (const IntMat3& x : g.direct)
      for (const IntMat3& y : g.direct) ASSERT_TRUE(in_group(compose(x, y)));
    for (size_t e = 0; e < g.direct.size(); ++e) {
      // Q is a rotation or rotoinversion of space, and it carries the normal of (h k l) to the
      // normal of the image indices: u(N hkl) = Q u(hkl).
      const Mat3 q = cartesian(g.direct[e], lat);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          double s = 0.0;
          // Dot product of columns i and j of Q, which is 1 or 0 when Q keeps lengths and angles.
          // The sign of the determinant is left open, so mirrors and inversions pass as well as
          // rotations.
          for (int k = 0; k < 3; ++k) s += q[k][i] * q[k][j];
          EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12);
        }
      for (const Hkl& hkl : {Hkl{1, 0, 0}, Hkl{0, 1, 0}, Hkl{1, 0, 1}, Hkl{1, 2, 3}, Hkl{-2, 1, 1}}) {
        const Vec3 u = unit_normal(lat, hkl);
        // `miller` and `direct` run in parallel: entry e of both is the same operation, once on
        // indices and once on coordinates. Sorting or filtering one list without the other would
        // break this pairing.
        const Vec3 v = unit_normal(lat, transform(g.miller[e], hkl));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], q[i][0] * u[0] + q[i][1] * u[1] + q[i][2] * u[2], 1e-12);
        // An operation of the lattice moves a plane without changing its distance from the origin.
        EXPECT_NEAR(d_spacing(lat, transform(g.miller[e], hkl)), d_spacing(lat, hkl), 1e-12);
      }
    }
  }
  // The direct matrices themselves are not the action on indices: the 6-fold axis would take
  // (1 0 0) to (1 1 0), a plane of another spacing.
  const CrystalLattice hex = parse_lattice("hexagonal:2.507,4.069");
  const PointGroup g6 = point_group("6");
  // Element 0 is the identity, so element 1 is the first one that can show the difference. On this
  // cell (1 0 0) has spacing 2.171 and (1 1 0) has a/2 = 1.2535.
  EXPECT_NE(d_spacing(hex, transform(g6.direct[1], {1, 0, 0})), d_spacing(hex, {1, 0, 0}));
  EXPECT_EQ(d_spacing(hex, transform(g6.miller[1], {1, 0, 0})), d_spacing(hex, {1, 0, 0}));
}

TEST(PointGroups, OrbitOrderIsTheGroupOrderWithDuplicatesDropped) {
  // m-3m on (1 0 0): the identity first, then the images as the generated elements reach them.
  const PointGroup g = point_group("m-3m");
  // Rebuilds the orbit by keeping the first occurrence of each image and never sorting. Comparing
  // the vectors then checks the order as well as the content, so an orbit collected in a sorted
  // set would fail.
  std::vector<Hkl> expected;
  for (const IntMat3& n : g.miller) {
    const Hkl img = transform(n, {1, 0, 0});
    if (std::find(expected.begin(), expected.end(), img) == expected.end()) expected.push_back(img);
  }
  EXPECT_EQ(orbit(g, {1, 0, 0}), expected);
  // The closure order: identity, then element * generator in list and generator order.
  const std::vector<IntMat3> gens{IntMat3{Hkl{0, -1, 0}, Hkl{1, 0, 0}, Hkl{0, 0, 1}}};
  const std::vector<IntMat3> c4 = close_group(gens);
  ASSERT_EQ(c4.size(), 4u);
  EXPECT_EQ(c4[1], gens[0]);
  EXPECT_EQ(c4[2], compose(gens[0], gens[0]));
  // The orbit follows the powers of the turn, so the images go round in steps of 90 degrees.
  EXPECT_EQ(orbit(point_group("4"), {1, 0, 0}), (std::vector<Hkl>{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}));
}

TEST(PointGroups, GroupsThatDoNotFitTheLatticeAreRefused) {
  struct Case {
    std::string symbol, lattice;
    bool fits;
  } cases[] = {
      {"6/mmm", "", false},
      {"6/mmm", "cubic:1", false},
      {"-3m", "cubic:3.61", false},
      {"m-3m", "tetragonal:4.594,2.959", false},
      {"432", "orthorhombic:1,1.5,2", false},
      {"4/mmm", "hexagonal:2.507,4.069", false},
      {"mmm", "hexagonal:2.507,4.069", false},
      {"6mm", "3,3,5,90,90,60", false},
      {"6mm", "3,3.01,5,90,90,120", false},
      {"4mm", "orthorhombic:1,1.0001,2", false},
      {"2/m", "5.1,6.2,7.3,80,95.5,103", false},
      {"m-3m", "", true},
      {"4/mmm", "cubic:1", true},
      {"mmm", "tetragonal:4.594,2.959", true},
      {"2/m", "1,2,3,90,100,90", true},
      {"-3m", "hexagonal:2.507,4.069", true},
      {"6/mmm", "2.507,2.507,4.069,90,90,120", true},
      {"-1", "5.1,6.2,7.3,80,95.5,103", true},
      {"1", "5.1,6.2,7.3,80,95.5,103", true},
  };
  for (const auto& c : cases) {
    const std::string m = message_of(c.symbol, c.lattice);
    EXPECT_EQ(m == "(fits)", c.fits) << c.symbol << " on '" << c.lattice << "': " << m;
  }
  EXPECT_EQ(message_of("6/mmm", "cubic:1"),
            "--point-group 6/mmm needs a hexagonal lattice (a = b, alpha = beta = 90, gamma = 120); "
            "the lattice is a = 1, b = 1, c = 1, alpha = 90, beta = 90, gamma = 90");
  EXPECT_EQ(message_of("m-3m", "tetragonal:4.594,2.959"),
            "--point-group m-3m needs a cubic lattice (a = b = c, alpha = beta = gamma = 90); "
            "the lattice is a = 4.594, b = 4.594, c = 2.959, alpha = 90, beta = 90, gamma = 90");
}

TEST(PointGroups, UnknownSymbolsAreRefused) {
  for (const std::string s : {"", "m3m", "6/mmmm", "M-3M", "4/mmm ", "P4/mmm"}) {
    try {
      point_group(s);
      ADD_FAILURE() << "accepted '" << s << "'";
    } catch (const CrystalError& e) {
      EXPECT_EQ(std::string(e.what()),
                "--point-group '" + s +
                    "': unknown symbol; known: 1 -1 2 m 2/m 222 mm2 mmm 4 -4 4/m 422 4mm -42m 4/mmm 3 -3 32 3m -3m 312 31m -31m "
                    "6 -6 6/m 622 6mm -6m2 6/mmm 23 m-3 432 -43m m-3m");
    }
  }
}
