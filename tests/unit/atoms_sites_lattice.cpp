// Neighbour distances, bulk counts and layer spacings of the lattice kinds, against their closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "lattice_points.hpp"
#include "tavex/sites.hpp"

using namespace tavex;
using namespace tavex::test;

TEST(LatticeFacts, NeighbourShellsOfEveryKind) {
  const double a = 0.408, r2 = std::sqrt(2.0), r3 = std::sqrt(3.0);
  struct Case {
    const char* name;
    Lattice3 lattice;
    double d1, d2;
    int bulk;
  };
  const Case cases[] = {
      {"sc", cubic_lattice("sc", a), a, a * r2, 6},
      {"bcc", cubic_lattice("bcc", a), a * r3 / 2, a, 8},
      {"fcc", cubic_lattice("fcc", a), a / r2, a, 12},
      {"diamond", cubic_lattice("diamond", a), a * r3 / 4, a / r2, 4},
      // Simple hexagonal: in-plane a (6 neighbours), a sqrt 3; along c: c (2 neighbours), 2c, sqrt(a^2 + c^2).
      {"hex c = 1.6 a", hexagonal_lattice(a, 1.6 * a), a, 1.6 * a, 6},
      {"hex c = 2 a", hexagonal_lattice(a, 2 * a), a, a * r3, 6},
      {"hex c = a", hexagonal_lattice(a, a), a, a * r2, 8},
      {"hex c = 0.9 a", hexagonal_lattice(a, 0.9 * a), 0.9 * a, a, 2},
      {"hex c = 0.4 a", hexagonal_lattice(a, 0.4 * a), 0.4 * a, 0.8 * a, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LatticeFacts f = lattice_facts(c.lattice.vectors, c.lattice.basis);
    EXPECT_NEAR(f.d1, c.d1, 1e-12);
    EXPECT_NEAR(f.d2, c.d2, 1e-12);
    EXPECT_NEAR(f.cutoff, (c.d1 + c.d2) / 2, 1e-12);
    EXPECT_EQ(f.bulk_count, c.bulk);
  }
  EXPECT_THROW(lattice_facts(cubic_lattice("sc", a).vectors, {}), std::invalid_argument);
  EXPECT_THROW(lattice_facts({P3{1, 0, 0}, P3{0, 1, 0}, P3{1, 1, 0}}, {{0, 0, 0}}), std::invalid_argument);
}

namespace {

// Interplanar spacing of the (h k l) planes (gcd 1) of the cubic Bravais lattices, by the parity rules.
double cubic_spacing(const std::string& kind, int h, int k, int l, double a) {
  const double len = std::sqrt(double(h * h + k * k + l * l));
  const bool all_odd = h % 2 && k % 2 && l % 2;
  const bool sum_even = (h + k + l) % 2 == 0;
  if (kind == "fcc") return all_odd ? a / len : a / (2 * len);
  if (kind == "bcc") return sum_even ? a / len : a / (2 * len);
  return a / len;
}

P3 unit(double h, double k, double l) {
  const double n = std::sqrt(h * h + k * k + l * l);
  return {h / n, k / n, l / n};
}

}  // namespace

TEST(LayerSpacing, CubicMillerPlanesFollowTheParityRules) {
  const double a = 0.543;
  for (const char* kind : {"sc", "bcc", "fcc"}) {
    const Lattice3 l = cubic_lattice(kind, a);
    for (int h = 0; h <= 5; ++h)
      for (int k = 0; k <= 5; ++k)
        for (int m = 1; m <= 5; ++m) {
          if (std::gcd(std::gcd(h, k), m) != 1) continue;
          EXPECT_NEAR(layer_spacing(l.vectors, l.basis, unit(h, k, m)), cubic_spacing(kind, h, k, m, a), 1e-12)
              << kind << " (" << h << k << m << ")";
          // The sign of the normal does not matter.
          EXPECT_NEAR(layer_spacing(l.vectors, l.basis, unit(-h, k, -m)), cubic_spacing(kind, h, k, m, a), 1e-12);
        }
  }
}

TEST(LayerSpacing, BasisAndHexagonalCases) {
  const double a = 0.543, c = 0.7;
  const Lattice3 d = cubic_lattice("diamond", a);
  const Lattice3 hx = hexagonal_lattice(a, c);
  struct Case {
    const char* name;
    const Lattice3& lattice;
    P3 normal;
    double spacing;
  };
  const Case cases[] = {
      {"diamond (100): the two fcc sublattices interleave", d, unit(1, 0, 0), a / 4},
      {"diamond (111): the short gap of the buckled bilayer", d, unit(1, 1, 1), a * std::sqrt(3.0) / 12},
      {"diamond (110)", d, unit(1, 1, 0), a * std::sqrt(2.0) / 4},
      {"hex (0 0 1)", hx, unit(0, 0, 1), c},
      {"hex (1 0 0): rows a/2 apart", hx, unit(1, 0, 0), a / 2},
      {"hex (0 1 0)", hx, unit(0, 1, 0), a * std::sqrt(3.0) / 2},
      {"hex (1, sqrt 3, 0): a1 projects to a/2, a2 to a", hx, unit(1, std::sqrt(3.0), 0), a / 2},
      {"hex (sqrt 3, 1, 0): a1 and a2 project alike", hx, unit(std::sqrt(3.0), 1, 0), a * std::sqrt(3.0) / 2},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(layer_spacing(k.lattice.vectors, k.lattice.basis, k.normal), k.spacing, 1e-12) << k.name;
  // An irrational direction has no layers: the spacing falls to the scale of the tolerance.
  EXPECT_LT(layer_spacing(hx.vectors, hx.basis, unit(1, 1, 0)), 1e-6 * a);
}
