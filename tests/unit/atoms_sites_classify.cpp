// Site counts of closed-form clusters and of a supported particle, through the analysis on the model parts.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "lattice_points.hpp"
#include "tavex/sites.hpp"

using namespace tavex;
using namespace tavex::test;

namespace {

struct FamilyFaces {
  std::vector<Face> faces;
  char type = 'S';
  double area = 1.0;  // the facet area the solid gives the family's planes (0: the planes carry no facet)
};

// The model parts of a filled solid: the atoms of `lattice` inside all faces, one plane per face.
struct Model {
  Atoms atoms;
  Planes planes;
  Polyhedron solid;
  int families = 0;
};

Model model(const Lattice3& lattice, const std::vector<FamilyFaces>& families, int range) {
  Model m;
  std::vector<Face> all;
  for (size_t f = 0; f < families.size(); ++f) {
    for (const Face& face : families[f].faces) {
      const double len = std::sqrt(face.n[0] * face.n[0] + face.n[1] * face.n[1] + face.n[2] * face.n[2]);
      Plane p;
      const double sign = families[f].type == 'B' ? -1.0 : 1.0;  // a base face is given by its outward normal
      for (int k = 0; k < 3; ++k) p.unit[k] = sign * face.n[k] / len;
      p.w = sign * face.w;
      p.type = families[f].type;
      p.family = static_cast<int>(f);
      if (p.type == 'B' && m.planes.base < 0) m.planes.base = static_cast<int>(m.planes.planes.size());
      m.planes.planes.push_back(p);
      // The site test asks only whether a plane carries a facet, not where its polygon's corners are.
      Facet facet;
      if (families[f].area > 0.0) facet.polygon = {0, 1, 2};
      m.solid.facets.push_back(facet);
      all.push_back(face);
    }
  }
  m.atoms.filled = true;
  m.atoms.lattice.vectors = lattice.vectors;
  m.atoms.lattice.basis = lattice.basis;
  m.atoms.positions = points_inside(lattice, all, range);
  m.families = static_cast<int>(families.size());
  return m;
}

struct Expected {
  long long bulk, facet, edge, corner, other;
  std::vector<long long> by_family;
  std::map<int, long long> cn;  // cn -> atoms
};

void expect_sites(const Model& m, const Expected& e) {
  const Sites s = atom_sites(m.atoms, m.planes, m.solid, m.families, 3);
  EXPECT_EQ(s.count, static_cast<long long>(m.atoms.positions.size()));
  EXPECT_EQ(s.count, e.bulk + e.facet + e.edge + e.corner + e.other);
  EXPECT_EQ(s.by_kind[int(SiteKind::bulk)], e.bulk);
  EXPECT_EQ(s.by_kind[int(SiteKind::facet)], e.facet);
  EXPECT_EQ(s.by_kind[int(SiteKind::edge)], e.edge);
  EXPECT_EQ(s.by_kind[int(SiteKind::corner)], e.corner);
  EXPECT_EQ(s.by_kind[int(SiteKind::other)], e.other);
  EXPECT_EQ(s.surface, s.count - e.bulk);
  EXPECT_EQ(s.by_family, e.by_family);
  for (size_t k = 0; k < s.cn_histogram.size(); ++k) {
    const auto it = e.cn.find(static_cast<int>(k));
    EXPECT_EQ(s.cn_histogram[k], it == e.cn.end() ? 0 : it->second) << "cn " << k;
  }
  long long kinds_per_atom[kSiteKinds] = {};
  for (SiteKind k : s.kind) ++kinds_per_atom[int(k)];
  for (int k = 0; k < kSiteKinds; ++k) EXPECT_EQ(kinds_per_atom[k], s.by_kind[k]);
}

}  // namespace

TEST(Sites, MagicClustersMatchTheirClosedForms) {
  const Lattice3 fcc = cubic_lattice("fcc", 1.0);
  const double r3 = std::sqrt(3.0);
  // fcc octahedron with n = 2s + 1 atoms along an edge: |x| + |y| + |z| <= s (a = 1).
  for (long long s = 1; s <= 4; ++s) {
    const long long n = 2 * s + 1;
    SCOPED_TRACE("octahedron n = " + std::to_string(n));
    const long long total = n * (2 * n * n + 1) / 3;
    const long long facet = 4 * (n - 2) * (n - 3), edge = 12 * (n - 2);
    const long long bulk = total - (4 * n * n - 8 * n + 6);
    expect_sites(model(fcc, {{family(1, 1, 1, (double(s) + 0.25) / r3)}}, int(s) + 2),
                 {bulk, facet, edge, 6, 0, {facet}, {{4, 6}, {7, edge}, {9, facet}, {12, bulk}}});
  }
  // fcc cuboctahedron of k shells (n = k + 1 atoms along an edge): |x|, |y|, |z| <= k / 2, |x| + |y| + |z| <= k.
  for (long long k = 1; k <= 5; ++k) {
    const long long n = k + 1;
    SCOPED_TRACE("cuboctahedron k = " + std::to_string(k));
    const long long total = (10 * k * k * k + 15 * k * k + 11 * k + 3) / 3;
    const long long square = 6 * (n - 2) * (n - 2), triangle = 4 * (n - 2) * (n - 3), edge = 24 * (n - 2);
    const long long bulk = total - (10 * k * k + 2);
    expect_sites(model(fcc, {{family(1, 0, 0, double(k) / 2 + 0.1)}, {family(1, 1, 1, (double(k) + 0.25) / r3)}}, int(k) + 2),
                 {bulk, square + triangle, edge, 12, 0, {square, triangle},
                  {{5, 12}, {7, edge}, {8, square}, {9, triangle}, {12, bulk}}});
  }
  // sc cube of n atoms along an edge: 0 <= x, y, z <= n - 1.
  for (long long n = 2; n <= 6; ++n) {
    SCOPED_TRACE("sc cube n = " + std::to_string(n));
    std::vector<Face> cube;
    for (int k = 0; k < 3; ++k) {
      P3 e{0, 0, 0};
      e[k] = 1;
      cube.push_back({e, double(n - 1) + 0.1});
      e[k] = -1;
      cube.push_back({e, 0.1});
    }
    const long long facet = 6 * (n - 2) * (n - 2), edge = 12 * (n - 2), bulk = (n - 2) * (n - 2) * (n - 2);
    expect_sites(model(cubic_lattice("sc", 1.0), {{cube}}, int(n) + 1),
                 {bulk, facet, edge, 8, 0, {facet}, {{3, 8}, {4, edge}, {5, facet}, {6, bulk}}});
  }
}

TEST(Sites, SupportedParticleInterfaceAndPerimeter) {
  // fcc box |x|, |y| <= s on a base z >= 0, top at z = h (a = 1). In units of a / 2 the atoms have an even
  // coordinate sum: the base layer holds ((4s + 1)^2 + 1) / 2 atoms, 8 s of them on a side; the top layer
  // (2h odd) one atom fewer, so an interface taken on the wrong side shows.
  const long long s = 2;
  const double h = 2.5;
  std::vector<Face> sides;
  for (const P3& n : {P3{1, 0, 0}, P3{-1, 0, 0}, P3{0, 1, 0}, P3{0, -1, 0}}) sides.push_back({n, double(s) + 0.1});
  const FamilyFaces base{{{P3{0, 0, -1}, 0.1}}, 'B'};
  const FamilyFaces top{{{P3{0, 0, 1}, h + 0.1}}};
  // A plane far away that carries no facet: taken for one, it would turn the vertical edges into corners.
  const FamilyFaces untouched{{{P3{1, 1, 0}, 100.0}}, 'S', 0.0};
  const Model m = model(cubic_lattice("fcc", 1.0), {base, top, {sides}, untouched}, 6);
  const Sites st = atom_sites(m.atoms, m.planes, m.solid, m.families);
  EXPECT_TRUE(st.supported);
  EXPECT_EQ(st.interface, ((4 * s + 1) * (4 * s + 1) + 1) / 2);
  EXPECT_EQ(st.perimeter, 8 * s);
  // Only the four base corners meet three facet planes: the top corners are not lattice points.
  EXPECT_EQ(st.by_kind[int(SiteKind::corner)], 4);
  EXPECT_EQ(st.by_family[3], 0);

  // A base plane that carries no facet does not make the particle supported.
  Model free = m;
  free.solid.facets[0].polygon.clear();
  const Sites sf = atom_sites(free.atoms, free.planes, free.solid, free.families);
  EXPECT_FALSE(sf.supported);
  EXPECT_EQ(sf.interface, 0);
  EXPECT_EQ(sf.by_kind[int(SiteKind::corner)], 0);
}

TEST(Sites, BadArguments) {
  const std::vector<Vec3> two = {{0, 0, 0}, {1, 0, 0}};
  EXPECT_THROW(classify_sites(two, {1}, 6, {}, 1, -1), std::invalid_argument);
  EXPECT_THROW(classify_sites(two, {1, 1}, 6, {{{1, 0, 0}, 1.0, 2}}, 2, -1), std::invalid_argument);
  EXPECT_THROW(classify_sites(two, {1, 1}, 6, {{{1, 0, 0}, 1.0, 0}}, 1, 1), std::invalid_argument);
  const Sites s = classify_sites({}, {}, 12, {{{1, 0, 0}, 1.0, 0}}, 1, 0);
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(s.dispersion(), 0.0);
  EXPECT_EQ(s.cn_histogram.size(), 13u);
}
