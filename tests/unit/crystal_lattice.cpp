// Lattices from --lattice: the cell, its reciprocal vectors, plane normals and spacings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tavex/crystal.hpp"

using namespace tavex;

namespace {

// The marker "(accepted)" stands in for a message, so accepted and refused specs can be checked by
// the same string comparison. Only CrystalError is turned into text; another exception would end
// the test.
std::string message_of(const std::string& spec) {
  try {
    parse_lattice(spec);
  } catch (const CrystalError& e) {
    return e.what();
  }
  return "(accepted)";
}

}  // namespace

TEST(CrystalLattice, FormsGiveTheirCellInTheStandardSetting) {
  struct Case {
    std::string spec;
    // Expected cell after the short forms are filled out: tetragonal and hexagonal give only a and
    // c, so b repeats a, and hexagonal sets gamma to 120. The empty spec is the unit cube. The
    // parsed numbers are compared exactly, as both sides come from the same decimal text.
    double a, b, c, alpha, beta, gamma;
  } cases[] = {
      {"", 1, 1, 1, 90, 90, 90},
      {"cubic:3.61", 3.61, 3.61, 3.61, 90, 90, 90},
      {"tetragonal:4.594,2.959", 4.594, 4.594, 2.959, 90, 90, 90},
      {"hexagonal:2.507,4.069", 2.507, 2.507, 4.069, 90, 90, 120},
      {"orthorhombic:4.76,10.2,5.98", 4.76, 10.2, 5.98, 90, 90, 90},
      {"5.1,6.2,7.3,80,95.5,103", 5.1, 6.2, 7.3, 80, 95.5, 103},
      {"1e0,2,3,90,100,90", 1, 2, 3, 90, 100, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    const CrystalLattice lat = parse_lattice(c.spec);
    EXPECT_EQ(lat.a, c.a);
    EXPECT_EQ(lat.b, c.b);
    EXPECT_EQ(lat.c, c.c);
    EXPECT_EQ(lat.alpha, c.alpha);
    EXPECT_EQ(lat.beta, c.beta);
    EXPECT_EQ(lat.gamma, c.gamma);
    // Row i of `direct` is the cell vector a_(i+1) in Cartesian coordinates.
    const Mat3& d = lat.direct;
    // a1 along x, a2 in the xy plane, a3 above it.
    EXPECT_EQ(d[0][1], 0.0);
    EXPECT_EQ(d[0][2], 0.0);
    EXPECT_EQ(d[1][2], 0.0);
    EXPECT_GT(d[0][0], 0.0);
    EXPECT_GT(d[1][1], 0.0);
    EXPECT_GT(d[2][2], 0.0);
    const double lengths[] = {c.a, c.b, c.c};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::sqrt(dot(d[i], d[i])), lengths[i], 1e-13 * lengths[i]);
    const double pi = std::acos(-1.0);
    // The three dot products pin the angles: alpha lies between a2 and a3, beta between a1 and a3,
    // gamma between a1 and a2. For the hexagonal case a1 · a2 = 2.507² cos 120° = -3.1425. The
    // tolerance grows with the lengths, because the rounding error does.
    EXPECT_NEAR(dot(d[1], d[2]), c.b * c.c * std::cos(c.alpha * pi / 180), 1e-12 * c.b * c.c);
    EXPECT_NEAR(dot(d[0], d[2]), c.a * c.c * std::cos(c.beta * pi / 180), 1e-12 * c.a * c.c);
    EXPECT_NEAR(dot(d[0], d[1]), c.a * c.b * std::cos(c.gamma * pi / 180), 1e-12 * c.a * c.b);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // The reciprocal vectors carry no factor 2π: a_i · b_j is 1 for i = j and 0 otherwise. The
        // normals and spacings below depend on this scale.
        EXPECT_NEAR(dot(d[i], lat.reciprocal[j]), i == j ? 1.0 : 0.0, 1e-14) << i << j;
        EXPECT_NEAR(lat.metric[i][j], dot(d[i], d[j]), 1e-14 * c.a * c.c);
      }
  }
}

TEST(CrystalLattice, CubicOneIsTheIntegerNormalRuleBitForBit) {
  const CrystalLattice lat = parse_lattice("cubic:1");
  const double factor = 1.37;
  for (int h = -3; h <= 3; ++h)
    for (int k = -3; k <= 3; ++k)
      for (int l = -3; l <= 3; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        // The legacy rule: |n| from the integer sum of squares, n / |n|, w = factor / |n|.
        const double norm = std::sqrt(static_cast<double>(h * h + k * k + l * l));
        // The comparisons are exact on purpose: on the unit cube the general path through the
        // reciprocal vectors has to round just like the integer rule, or the results would differ
        // in the last bit. For (1 2 2) the sum of squares is 9, so the norm is 3, the normal (1/3,
        // 2/3, 2/3) and the spacing 1/3.
        const Vec3 u = unit_normal(lat, {h, k, l});
        EXPECT_EQ(u[0], h / norm);
        EXPECT_EQ(u[1], k / norm);
        EXPECT_EQ(u[2], l / norm);
        EXPECT_EQ(reciprocal_norm(lat, {h, k, l}), norm);
        EXPECT_EQ(factor / reciprocal_norm(lat, {h, k, l}), factor / norm);
        EXPECT_EQ(d_spacing(lat, {h, k, l}), 1.0 / norm);
      }
}

TEST(CrystalLattice, SpacingsAndNormalsMatchTheClosedForms) {
  const double a = 2.507, c = 4.069, at = 4.594, ct = 2.959;
  const CrystalLattice hex = parse_lattice("hexagonal:2.507,4.069");
  const CrystalLattice tet = parse_lattice("tetragonal:4.594,2.959");
  for (int h = -2; h <= 2; ++h)
    for (int k = -2; k <= 2; ++k)
      for (int l = -2; l <= 2; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const Hkl m{h, k, l};
        // 1/d^2 = 4/3 (h^2 + hk + k^2) / a^2 + l^2 / c^2, and h^2 + k^2 over a^2 for tetragonal.
        const double hex_inv2 = 4.0 / 3.0 * (h * h + h * k + k * k) / (a * a) + l * l / (c * c);
        const double tet_inv2 = (h * h + k * k) / (at * at) + l * l / (ct * ct);
        EXPECT_NEAR(d_spacing(hex, m), 1.0 / std::sqrt(hex_inv2), 1e-13);
        EXPECT_NEAR(d_spacing(tet, m), 1.0 / std::sqrt(tet_inv2), 1e-13);
        // The normal is perpendicular to the plane's in-plane lattice vectors, e.g. k a1 - h a2.
        for (const CrystalLattice* lat : {&hex, &tet}) {
          const Vec3 u = unit_normal(*lat, m);
          EXPECT_NEAR(dot(u, u), 1.0, 1e-15);
          Vec3 in_plane[3];
          for (int j = 0; j < 3; ++j) {
            // Each vector has index product zero with (h k l), here k·h - h·k. Some may vanish:
            // for (1 0 0) they are -a2, the zero vector and a3. Two independent directions remain
            // for any nonzero triple, which is enough to fix the normal up to its sign.
            in_plane[0][j] = k * lat->direct[0][j] - h * lat->direct[1][j];
            in_plane[1][j] = l * lat->direct[1][j] - k * lat->direct[2][j];
            in_plane[2][j] = h * lat->direct[2][j] - l * lat->direct[0][j];
          }
          for (const Vec3& v : in_plane) EXPECT_NEAR(dot(u, v), 0.0, 1e-13);
          // The plane through a1/h (or the first nonzero intercept) lies d from the origin.
          const int i = h != 0 ? 0 : (k != 0 ? 1 : 2);
          EXPECT_NEAR(dot(u, lat->direct[i]) / m[i], d_spacing(*lat, m), 1e-13);
        }
      }
  // (0 0 0) names no plane.
  EXPECT_THROW(unit_normal(hex, {0, 0, 0}), CrystalError);
}

TEST(CrystalLattice, BadSpecsAreRefusedWithTheirReason) {
  struct Case {
    std::string spec;
    std::string message;
  } cases[] = {
      {"cubic:-1", "--lattice 'cubic:-1': the length a must be positive, found -1"},
      {"cubic:0", "--lattice 'cubic:0': the length a must be positive, found 0"},
      {"tetragonal:1,-2", "--lattice 'tetragonal:1,-2': the length c must be positive, found -2"},
      {"1,2,0,90,90,90", "--lattice '1,2,0,90,90,90': the length c must be positive, found 0"},
      {"cubic:nan", "--lattice 'cubic:nan': a must be finite, found nan"},
      {"hexagonal:inf,2", "--lattice 'hexagonal:inf,2': a must be finite, found inf"},
      {"cubic:1e999", "--lattice 'cubic:1e999': a must be finite, found inf"},
      {"1,1,1,90,90,180", "--lattice '1,1,1,90,90,180': the angle gamma must lie strictly between 0 and 180 degrees, found 180"},
      {"1,1,1,0,90,90", "--lattice '1,1,1,0,90,90': the angle alpha must lie strictly between 0 and 180 degrees, found 0"},
      {"1,1,1,10,10,100", "--lattice '1,1,1,10,10,100': the angles alpha = 10, beta = 10, gamma = 100 close no cell (the metric tensor is not positive definite)"},
      {"1,1,1,120,120,120", "--lattice '1,1,1,120,120,120': the angles alpha = 120, beta = 120, gamma = 120 close no cell (the metric tensor is not positive definite)"},
      {"1,1,1,60,60,120", "--lattice '1,1,1,60,60,120': the angles alpha = 60, beta = 60, gamma = 120 close no cell (the metric tensor is not positive definite)"},
      {"cubic:1,2", "--lattice 'cubic:1,2': cubic takes 1 value (a), found 2"},
      {"hexagonal:3", "--lattice 'hexagonal:3': hexagonal takes 2 values (a,c), found 1"},
      {"orthorhombic:1,2", "--lattice 'orthorhombic:1,2': orthorhombic takes 3 values (a,b,c), found 2"},
      {"cubic:", "--lattice 'cubic:': '' is not a number"},
      {"cubic:1x", "--lattice 'cubic:1x': '1x' is not a number"},
      {"cubic: 1", "--lattice 'cubic: 1': ' 1' is not a number"},
      {"1,2,3", "--lattice '1,2,3': expected a,b,c,alpha,beta,gamma or cubic:a, tetragonal:a,c, hexagonal:a,c, orthorhombic:a,b,c"},
      {"monoclinic:1,2,3", "--lattice 'monoclinic:1,2,3': unknown lattice 'monoclinic', expected a,b,c,alpha,beta,gamma or cubic:a, tetragonal:a,c, hexagonal:a,c, orthorhombic:a,b,c"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(c.spec), c.message) << c.spec;
  // Just inside: a flat but closed cell is accepted.
  EXPECT_EQ(message_of("1,1,1,60,60,119"), "(accepted)");
}

TEST(CrystalLattice, FourIndexLabelsOnlyOnHexagonalLattices) {
  struct Case {
    std::string spec;
    Hkl hkl;
    // The added third index is -(h + k), so (-1 2 -3) becomes (-1 2 -1 -3). The choice rests on
    // the cell and not on how it was written: six numbers with a = b and gamma = 120 get four
    // indices, while gamma = 60 or b = 3.1 against a = 3 keeps three.
    std::string label;
  } cases[] = {
      {"hexagonal:2.507,4.069", {1, 0, 1}, "(1 0 -1 1)"},
      {"hexagonal:2.507,4.069", {0, 0, 1}, "(0 0 0 1)"},
      {"hexagonal:2.507,4.069", {1, 1, 0}, "(1 1 -2 0)"},
      {"3,3,5,90,90,120", {-1, 2, -3}, "(-1 2 -1 -3)"},
      {"3,3,5,90,90,60", {1, 0, 0}, "(1 0 0)"},
      {"3,3.1,5,90,90,120", {1, 0, 0}, "(1 0 0)"},
      {"cubic:1", {1, -1, 0}, "(1 -1 0)"},
      {"tetragonal:4.594,2.959", {1, 0, 1}, "(1 0 1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(miller_label(parse_lattice(c.spec), c.hkl), c.label) << c.spec;
}
