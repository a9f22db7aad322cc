// The engine's crystal structures, sizes, energies, Winterbottom placement and open shapes, on closed forms:
// first-shell counts of the common structures, the legacy kinds reproduced by their structures, the cell readers
// on the texts ASE writes (and on broken ones), the interface energy's height over the base, sizes reached, the
// surface energy of a sized cube, and the open directions of five open plane sets.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tavex/energies.hpp"
#include "tavex/errors.hpp"
#include "tavex/open_direction.hpp"
#include "tavex/particle.hpp"
#include "tavex/sites.hpp"
#include "tavex/structures.hpp"

namespace tavex {
namespace {

CrystalLattice cell(double a, double b, double c, double gamma = 90.0) {
  return lattice_from_parameters(a, b, c, 90.0, 90.0, gamma);
}

// First-shell counts of each species, known for these structures (the bulk coordination of crystallography).
TEST(Structures, FirstShellCountsPerSpecies) {
  struct Case {
    std::string spec;
    CrystalLattice lattice;
    size_t basis;
    std::vector<int> bulk;  // per species
  };
  const std::vector<Case> cases = {
      {"sc", cell(1, 1, 1), 1, {6}},
      {"bcc", cell(1, 1, 1), 2, {8}},
      {"fcc", cell(4.08, 4.08, 4.08), 4, {12}},
      {"diamond", cell(5.43, 5.43, 5.43), 8, {4}},
      {"hcp", default_structure_lattice("hcp", 2.5), 2, {12}},     // ideal c/a
      {"hcp", cell(2.507, 2.507, 4.069, 120), 2, {12}},            // cobalt, c/a 1.623
      {"hcp", cell(2.665, 2.665, 4.947, 120), 2, {6}},             // zinc, c/a 1.856: the 6 in-plane ones only
      {"rocksalt", cell(5.64, 5.64, 5.64), 8, {6, 6}},
      {"cscl", cell(4.12, 4.12, 4.12), 2, {8, 8}},
      {"zincblende", cell(5.65, 5.65, 5.65), 8, {4, 4}},
      {"fluorite", cell(5.46, 5.46, 5.46), 12, {8, 4}},
      {"rutile", cell(4.594, 4.594, 2.959), 6, {6, 3}},
      {"rutile:u=0.3", cell(4.594, 4.594, 2.959), 6, {6, 3}},
      {"perovskite", cell(3.905, 3.905, 3.905), 5, {12, 6, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    const Structure s = builtin_structure(c.spec, c.lattice);
    ASSERT_EQ(s.fractional.size(), c.basis);
    ASSERT_EQ(s.species_count, static_cast<int>(c.bulk.size()));
    const FillingLattice lat = structure_filling(s);
    const LatticeFacts f = lattice_facts(lat.vectors, lat.basis, lat.species);
    ASSERT_EQ(f.shells.size(), c.basis);
    for (const ShellFacts& sh : f.shells) {
      EXPECT_EQ(sh.bulk_count, c.bulk[static_cast<size_t>(sh.species)]) << "species " << sh.species;
      EXPECT_LE(sh.shell, 1.05 * sh.nearest * (1 + 1e-12));
      EXPECT_GT(sh.next, 1.05 * sh.nearest);
    }
  }
}

// A structure of one species on a cubic cell is the legacy kind it names, bit for bit: the same translations,
// basis, neighbour cutoff and atoms in the same order.
TEST(Structures, CubicStructuresAreTheLegacyKinds) {
  const ParticleSpec shape = [] {
    ParticleSpec p;
    p.facets = {{{1, 1, 1}, 7.3, 'S', -1}, {{1, 0, 0}, 8.1, 'S', 0}, {{0, 0, 1}, 8.1, 'S', -1}};
    return p;
  }();
  const char* names[] = {"sc", "bcc", "fcc", "diamond"};
  for (int kind = 1; kind <= 4; ++kind) {
    SCOPED_TRACE(names[kind - 1]);
    const double a = 2.35;
    const FillingLattice legacy = filling_lattice(kind, a);
    // The table's basis is the legacy basis, in its order.
    const Structure s = builtin_structure(names[kind - 1], cell(a, a, a));
    ASSERT_EQ(s.fractional.size(), legacy.basis.size());
    for (size_t b = 0; b < s.fractional.size(); ++b)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(s.fractional[b][c] * a, legacy.basis[b][c]);
    ParticleSpec a_kind = shape, a_structure = shape;
    a_kind.build.fill = true;
    a_kind.build.lattice_kind = kind;
    a_kind.build.lattice_constant = a;
    a_structure.structure = names[kind - 1];
    a_structure.build.lattice_constant = a;
    const Model m1 = build_particle(a_kind), m2 = build_particle(a_structure);
    ASSERT_GT(m1.atoms.positions.size(), 100u);
    EXPECT_EQ(m1.atoms.positions, m2.atoms.positions);
  }
}

// The text ASE writes for rutile (a 4.6, c 2.95, u 0.3) in each form the readers take, and the same cell given
// otherwise (VASP 4 with the names on the comment line, Direct, a negative scale, three scales, selective
// dynamics, extended XYZ with the columns in another order).
const char* const kRutilePoscar =
    "Ti  O \n 1.0000000000000000\n     4.5999999999999996    0.0000000000000000    0.0000000000000000\n"
    "     0.0000000000000000    4.5999999999999996    0.0000000000000000\n"
    "     0.0000000000000000    0.0000000000000000    2.9500000000000002\n Ti  O  \n   2   4\nCartesian\n"
    "  0.0000000000000000  0.0000000000000000  0.0000000000000000\n"
    "  2.2999999999999998  2.2999999999999998  1.4750000000000001\n"
    "  1.3799999999999999  1.3799999999999999  0.0000000000000000\n"
    "  3.2199999999999998  3.2199999999999998  0.0000000000000000\n"
    "  0.9199999999999999  3.6799999999999997  1.4750000000000001\n"
    "  3.6799999999999997  0.9199999999999999  1.4750000000000001\n";

TEST(CellText, EveryFormGivesTheSameStructure) {
  const std::vector<std::pair<const char*, std::string>> texts = {
      {"vasp5 cartesian", kRutilePoscar},
      {"vasp4 direct, names on the comment line",
       "Ti O rutile\n2.3\n 2 0 0\n 0 2 0\n 0 0 1.2826086956521738\n 2 4\nDirect\n0 0 0\n0.5 0.5 0.5\n"
       "0.3 0.3 0\n0.7 0.7 0\n0.2 0.8 0.5\n0.8 0.2 0.5\n"},
      {"negative scale: the volume",
       "x\n-62.422\n 1 0 0\n 0 1 0\n 0 0 0.6413043478260869\nTi O\n 2 4\nSelective dynamics\nDirect\n"
       "0 0 0 T T T\n0.5 0.5 0.5 T T F\n0.3 0.3 0 F F F\n0.7 0.7 0 T T T\n0.2 0.8 0.5 T T T\n0.8 0.2 0.5 T T T\n"},
      {"three scales",
       "x\n4.6 4.6 2.95\n 1 0 0\n 0 1 0\n 0 0 1\nTi O\n 2 4\nCartesian\n0 0 0\n0.5 0.5 0.5\n0.3 0.3 0\n0.7 0.7 0\n"
       "0.2 0.8 0.5\n0.8 0.2 0.5\n"},
      {"extended xyz, species after the positions",
       "6\nLattice=\"4.6 0.0 0.0 0.0 4.6 0.0 0.0 0.0 2.95\" Properties=pos:R:3:tag:I:1:species:S:1 pbc=\"T T T\"\n"
       "0 0 0 7 Ti\n2.3 2.3 1.475 7 Ti\n1.38 1.38 0 7 O\n3.22 3.22 0 7 O\n0.92 3.68 1.475 7 O\n3.68 0.92 1.475 7 O\n"},
  };
  const Structure want = builtin_structure("rutile:u=0.3", cell(4.6, 4.6, 2.95));
  for (const auto& [name, text] : texts) {
    SCOPED_TRACE(name);
    const Structure s = structure_from_cell(parse_cell_text(text, "cell"), "cell");
    EXPECT_EQ(s.symbols, (std::vector<std::string>{"Ti", "O"}));
    EXPECT_EQ(s.species, want.species);
    EXPECT_NEAR(s.lattice.a, 4.6, 1e-4);
    EXPECT_NEAR(s.lattice.c, 2.95, 1e-4);
    EXPECT_EQ(s.lattice.gamma, 90.0);
    ASSERT_EQ(s.fractional.size(), want.fractional.size());
    // The same atoms, in any order: each one of the file's has a built-in atom of its species at its place.
    for (size_t i = 0; i < s.fractional.size(); ++i) {
      bool found = false;
      for (size_t j = 0; j < want.fractional.size(); ++j) {
        double d = 0.0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::fabs(s.fractional[i][c] - want.fractional[j][c]));
        found = found || (d < 1e-6 && s.species[i] == want.species[j]);
      }
      EXPECT_TRUE(found) << "atom " << i;
    }
  }
}

// A hexagonal cell as ASE writes it (a2 = (-a/2, a sqrt(3)/2, 0)), turned about z: the standard setting, gamma
// exactly 120 and the two equal lengths equal, so that 6/mmm keeps its metric.
TEST(CellText, HexagonalCellIsRecognised) {
  const double a = 2.507, c = 4.069, t = 0.3;
  const double r[3][3] = {{a * std::cos(t), a * std::sin(t), 0.0},
                          {-a / 2 * std::cos(t) - a * std::sqrt(3.0) / 2 * std::sin(t),
                           -a / 2 * std::sin(t) + a * std::sqrt(3.0) / 2 * std::cos(t), 0.0},
                          {0.0, 0.0, c}};
  std::string text = "Co\n1.0\n";
  char line[200];
  for (const auto& row : r) {
    std::snprintf(line, sizeof line, "%.16f %.16f %.16f\n", row[0], row[1], row[2]);
    text += line;
  }
  text += "Co\n2\nDirect\n0 0 0\n0.3333333333333333 0.6666666666666667 0.5\n";
  const Structure s = structure_from_cell(parse_poscar(text, "POSCAR"), "POSCAR");
  EXPECT_EQ(s.lattice.gamma, 120.0);
  EXPECT_EQ(s.lattice.a, s.lattice.b);
  EXPECT_TRUE(is_hexagonal(s.lattice));
  EXPECT_NO_THROW(check_group_fits(point_group("6/mmm"), s.lattice));
  const FillingLattice lat = structure_filling(s);
  const LatticeFacts f = lattice_facts(lat.vectors, lat.basis, lat.species);
  EXPECT_EQ(f.bulk_count, 12);
}

TEST(CellText, BrokenTextsNameTheirLine) {
  struct Case {
    const char* name;
    std::string text;
    int line;
  };
  const std::string head = "x\n1.0\n1 0 0\n0 1 0\n0 0 1\n";
  const std::vector<Case> cases = {
      {"no scale", "x\n", 2},
      {"a cell row too short", "x\n1.0\n1 0 0\n0 1\n0 0 1\nA\n1\nDirect\n0 0 0\n", 4},
      {"flat cell", "x\n1.0\n1 0 0\n2 0 0\n0 0 1\nA\n1\nDirect\n0 0 0\n", 5},
      {"counts missing", head + "A B\nDirect\n", 7},
      {"names and counts differ", head + "A B\n1\nDirect\n0 0 0\n", 7},
      {"no coordinate mode", head + "A\n1\n0 0 0\n", 8},
      {"an atom short", head + "A\n2\nDirect\n0 0 0\n0.5 0.5\n", 10},
      {"the text ends early", head + "A\n3\nDirect\n0 0 0\n", 10},
      {"xyz without a cell", "1\nProperties=species:S:1:pos:R:3\nA 0 0 0\n", 2},
      {"xyz Lattice of eight numbers", "1\nLattice=\"1 0 0 0 1 0 0 0\"\nA 0 0 0\n", 2},
      {"xyz atom line short", "2\nLattice=\"1 0 0 0 1 0 0 0 1\"\nA 0 0 0\nB 0.5 0.5\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      parse_cell_text(c.text, "cell.txt");
      ADD_FAILURE() << "accepted";
    } catch (const InputError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_EQ(e.file(), "cell.txt");
    }
  }
  // Parsed, but no structure: two atoms at one place (across the cell's face), no species names.
  EXPECT_THROW(structure_from_cell(parse_cell_text(head + "A\n2\nDirect\n0 0 0\n1.0 0 -0.0\n", "c"), "c"), InputError);
  EXPECT_THROW(structure_from_cell(parse_cell_text(head + "1 1\nDirect\n0 0 0\n0.5 0.5 0.5\n", "c"), "c"), InputError);
  EXPECT_NO_THROW(
      structure_from_cell(parse_cell_text(head + "1 1\nDirect\n0 0 0\n0.5 0.5 0.5\n", "c"), "c", {"Cs", "Cl"}));
}

TEST(Structures, RefusesWhatDoesNotFit) {
  EXPECT_THROW(builtin_structure("hcp", cell(1, 1, 1)), UsageError);
  EXPECT_THROW(builtin_structure("fcc", cell(1, 1, 1.1)), UsageError);
  EXPECT_THROW(builtin_structure("rutile", cell(1, 1.2, 1)), UsageError);
  EXPECT_THROW(builtin_structure("wurtzite", cell(1, 1, 1)), UsageError);
  EXPECT_THROW(builtin_structure("rutile:u=0.6", cell(1, 1, 0.6)), UsageError);
  EXPECT_THROW(builtin_structure("fcc:u=0.3", cell(1, 1, 1)), UsageError);
  EXPECT_THROW(default_structure_lattice("rutile", 4.6), UsageError);
}

// Sites per species on a rocksalt cube of n atoms a side centred on an A atom: the species of the corners (A when
// (n - 1) / 2 is even) has (n^3 + 1) / 2 atoms, the other (n^3 - 1) / 2; corners 3 neighbours, edges 4, faces 5,
// bulk 6.
TEST(Structures, RocksaltCubeSites) {
  for (int n : {3, 5, 7}) {
    SCOPED_TRACE(n);
    ParticleSpec p;
    const double a = 1.0, w = (n - 1) / 2 * (a / 2) + a / 4;
    p.facets = {{{1, 0, 0}, w, 'S', 0}, {{0, 0, 1}, w, 'S', -1}};
    p.structure = "rocksalt";
    p.elements = {"Na", "Cl"};
    p.build.lattice_constant = a;
    p.build.sites = true;
    const Model m = build_particle(p);
    const long long n3 = static_cast<long long>(n) * n * n, k = n - 2;
    const long long more = (n3 + 1) / 2, fewer = (n3 - 1) / 2;
    EXPECT_EQ(m.sites.species_count,
              ((n - 1) / 2 % 2 == 0 ? std::vector<long long>{more, fewer} : std::vector<long long>{fewer, more}));
    EXPECT_EQ(m.sites.species_bulk, (std::vector<int>{6, 6}));
    EXPECT_EQ(m.sites.cn_histogram.at(3), 8);
    EXPECT_EQ(m.sites.cn_histogram.at(4), 12 * k);
    EXPECT_EQ(m.sites.cn_histogram.at(5), 6 * k * k);
    EXPECT_EQ(m.sites.cn_histogram.at(6), k * k * k);
    EXPECT_EQ(m.sites.surface, n3 - k * k * k);
  }
}

// The truncated octahedron ({111} at 1, {100} at 0.9) on a (0 0 1) base placed by G: the height over the base is
// w001 + G; at G >= w001 the free shape stands and the base carries no facet; at G <= -w001 nothing is left.
TEST(Interface, HeightOverTheBaseIsW001PlusG) {
  const double w001 = 0.9;
  const auto spec = [&](double g) {
    ParticleSpec p;
    p.facets = {{{1, 1, 1}, 1.0, 'S', -1}, {{1, 0, 0}, w001, 'S', 0}, {{0, 0, 1}, w001, 'S', -1},
                {{0, 0, 1}, 0.0, 'B', 1}};
    p.interface_energy = g;
    return p;
  };
  ParticleSpec free_spec = spec(0.0);
  free_spec.facets.pop_back();
  free_spec.interface_energy.reset();
  const Model free_shape = build_particle(free_spec);
  for (double g : {0.45, 0.0, -0.3}) {
    SCOPED_TRACE(g);
    const Model m = build_particle(spec(g));
    ASSERT_TRUE(m.poly.closed);
    ASSERT_TRUE(m.exact.base.has_value());
    EXPECT_NEAR(m.exact.base->height_above_base, w001 + g, 1e-12);
    EXPECT_EQ(m.interface.distance, g);
    EXPECT_GT(m.exact.base->base_area, 0.0);
    EXPECT_FALSE(m.interface.free);
  }
  for (double g : {w001, w001 + 0.2}) {
    SCOPED_TRACE(g);
    const Model m = build_particle(spec(g));
    ASSERT_TRUE(m.poly.closed);
    EXPECT_TRUE(m.interface.free);
    EXPECT_EQ(m.exact.base->base_area, 0.0);
    EXPECT_EQ(m.poly.facet_count, free_shape.poly.facet_count);
    EXPECT_NEAR(m.exact.volume, free_shape.exact.volume, 1e-12);
  }
  EXPECT_THROW(build_particle(spec(-w001)), UsageError);
  EXPECT_THROW(build_particle(spec(-w001 - 0.1)), UsageError);
  ParticleSpec no_base = spec(0.1);
  no_base.facets.pop_back();
  EXPECT_THROW(build_particle(no_base), UsageError);
  // A size scales the base's distance with every w.
  ParticleSpec sized = spec(0.3);
  sized.size.volume = 1000.0;
  const Model m = build_particle(sized);
  EXPECT_NEAR(m.exact.base->height_above_base, (w001 + 0.3) * m.size.factor, 1e-9);
  EXPECT_NEAR(m.interface.distance, 0.3 * m.size.factor, 1e-12);
}

// A diameter or a volume is reached to 1e-9, on integer normals and on a hexagonal cell.
TEST(Sizes, DiameterAndVolumeReached) {
  ParticleSpec hex;
  hex.facets = {{{0, 0, 1}, 1.0, 'S', 1}, {{1, 0, 0}, 1.1, 'S', 1}, {{1, 0, 1}, 1.05, 'S', 1}};
  hex.lattice = "hexagonal:2.507,4.069";
  hex.point_group = "6/mmm";
  ParticleSpec cube;
  cube.facets = {{{1, 0, 0}, 1.0, 'S', 0}, {{0, 0, 1}, 1.0, 'S', -1}};
  for (const ParticleSpec& base : {hex, cube})
    for (double target : {0.5, 50.0, 5e4}) {
      ParticleSpec d = base, v = base;
      d.size.diameter = target;
      v.size.volume = target;
      const Model md = build_particle(d), mv = build_particle(v);
      EXPECT_NEAR(2.0 * md.exact.effective_radius / target, 1.0, 1e-9);
      EXPECT_NEAR(md.size.reached / target, 1.0, 1e-9);
      EXPECT_NEAR(mv.exact.volume / target, 1.0, 1e-9);
    }
  // A cube of half edge w: diameter D means (2 f)^3 = pi D^3 / 6.
  ParticleSpec d = cube;
  d.size.diameter = 5.0;
  EXPECT_NEAR(build_particle(d).size.factor, std::cbrt(std::numbers::pi / 6.0 * 125.0) / 2.0, 1e-12);
}

// The surface energy of a cube of gamma = 1.5 J/m^2 sized to a diameter: 6 faces of (2 f gamma)^2 A^2 each.
TEST(Energies, SizedCubeInElectronvolts) {
  ParticleSpec cube;
  const double gamma = 1.5;
  cube.facets = {{{1, 0, 0}, gamma, 'S', 0}, {{0, 0, 1}, gamma, 'S', -1}};
  cube.size.diameter = 50.0;
  const Model m = build_particle(cube);
  const double f = m.size.factor, edge = 2.0 * f * gamma;
  for (const auto& [unit, per_a2] :
       {std::pair{EnergyUnit::joule_per_m2, gamma / 16.02176634}, std::pair{EnergyUnit::ev_per_a2, gamma}}) {
    const SurfaceEnergies e = surface_energies(m.inputs, m.planes, m.exact, f, unit, 1.0);
    EXPECT_NEAR(e.weighted, gamma, 1e-12);
    for (double g : e.planes) EXPECT_NEAR(g, gamma, 1e-12);
    EXPECT_NEAR(e.total_ev / (6.0 * edge * edge * per_a2), 1.0, 1e-12);
    // nm: every area is 100 A^2 per nm^2.
    EXPECT_NEAR(surface_energies(m.inputs, m.planes, m.exact, f, unit, 10.0).total_ev / e.total_ev, 100.0, 1e-9);
  }
}

// Five open sets and a closed one. The direction is in the cone of the outward normals (every plane keeps the
// ray), both ways exactly when its opposite is too, and the form suggested (with its opposite where the set is open
// both ways) takes that direction out of the cone.
TEST(OpenShapes, DirectionAndForm) {
  struct Case {
    const char* name;
    std::vector<Hkl> normals;  // outward, S planes
    bool open;
    std::array<long long, 3> uvw;
    bool both_ways;
  };
  const std::vector<Case> cases = {
      {"one direction: a square prism closed on top", {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}}, true,
       {0, 0, -1}, false},
      {"two: a square prism", {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}}, true, {0, 0, 1}, true},
      {"a half-space", {{0, 0, 1}}, true, {1, 0, 0}, true},
      {"a slab", {{0, 0, 1}, {0, 0, -1}}, true, {1, 0, 0}, true},
      {"a wedge", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}}, true, {-1, -1, 0}, false},
      {"a cube", {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}, false, {0, 0, 0}, false},
  };
  const auto planes_of = [](const std::vector<Hkl>& normals) {
    Planes ps;
    for (const Hkl& n : normals) {
      Plane p;
      p.hkl = n;
      p.w = 1.0;
      ps.planes.push_back(p);
    }
    return ps;
  };
  const auto keeps = [](const std::vector<Hkl>& normals, const std::array<long long, 3>& d) {
    for (const Hkl& n : normals)
      if (n[0] * d[0] + n[1] * d[1] + n[2] * d[2] > 0) return false;
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OpenDirection o = open_direction(planes_of(c.normals));
    ASSERT_EQ(o.open, c.open);
    if (!c.open) continue;
    EXPECT_EQ(o.uvw, c.uvw);
    EXPECT_EQ(o.both_ways, c.both_ways);
    EXPECT_TRUE(keeps(c.normals, o.uvw));
    EXPECT_EQ(keeps(c.normals, {-o.uvw[0], -o.uvw[1], -o.uvw[2]}), o.both_ways);
    std::vector<Hkl> closed = c.normals;
    closed.push_back(o.form);
    if (o.both_ways) closed.push_back({-o.form[0], -o.form[1], -o.form[2]});
    EXPECT_FALSE(keeps(closed, o.uvw));
    const OpenDirection after = open_direction(planes_of(closed));
    if (after.open) {
      EXPECT_NE(after.uvw, o.uvw);
    }
  }
  // A B plane's outward normal is -hkl: a B (0 0 1) under the prism closes it below.
  Planes supported = planes_of({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}});
  Plane base;
  base.hkl = {0, 0, 1};
  base.type = 'B';
  supported.planes.push_back(base);
  const OpenDirection o = open_direction(supported);
  EXPECT_EQ(o.uvw, (std::array<long long, 3>{0, 0, 1}));
  EXPECT_FALSE(o.both_ways);
  EXPECT_EQ(open_direction_text(open_direction(planes_of(cases[1].normals))),
            "the planes leave the solid open along [0 0 1] (and [0 0 -1]): add a family whose normal has a component "
            "along it, e.g. {0 0 1}");
}

// The model of an open set carries its direction; a closed one none.
TEST(OpenShapes, ModelCarriesTheDirection) {
  ParticleSpec prism;
  prism.facets = {{{1, 0, 0}, 1.0, 'S', 0}};
  const Model m = build_particle(prism);
  EXPECT_FALSE(m.poly.closed);
  EXPECT_TRUE(m.open.open);
  EXPECT_EQ(m.open.uvw, (std::array<long long, 3>{0, 0, 1}));
  prism.facets.push_back({{0, 0, 1}, 1.0, 'S', -1});
  EXPECT_FALSE(build_particle(prism).open.open);
}

}  // namespace
}  // namespace tavex
