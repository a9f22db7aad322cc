#pragma once
// Five-fold twinned particles, decahedra and icosahedra, by the modified Wulff construction. Each segment is a single
// fcc crystal whose Wulff solid the engine builds (its facet families in the segment's orientation, plus its twin
// planes as facets at distance gamma_twin / 2 from its Wulff point), strained homogeneously so that the segments
// close the solid; the particle is their union: a closed, in general non-convex polyhedron whose twin boundaries are
// interior faces.
//
// The particle frame, the one ASE's Decahedron and Icosahedron use: the decahedron's five-fold axis is z and its twin
// planes contain z and the directions at azimuth 90 + 72 k degrees; the icosahedron's vertices lie along (0, +-1, +-t)
// and its cyclic permutations (t the golden ratio). The origin is the particle's centre and an atom of every
// segment's lattice.
//
// The strain (the one of ASE's clusters and of the Mackay construction): a segment is the linear image of an fcc
// crystal in which the lattice rows it shares with its neighbours keep the bulk nearest-neighbour distance and only
// the angles between them open. Decahedron: the five-fold axis and both twin planes of a segment keep their lattice
// exactly (undistorted, coherent twin boundaries) and the angle between the twin planes opens from 70.53 to 72
// degrees: stretches 1.01807 across the segment (tangential), 0.99084 along its bisector (radial), 1 along the axis.
// Icosahedron: the three radial rows of a segment keep their spacing and the angles between them open from 60 to
// 63.43 degrees: stretches 1.05146 across the segment's three-fold axis (twice), 0.97325 along it.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "tavex/crystal.hpp"
#include "tavex/model.hpp"
#include "tavex/particle.hpp"
#include "tavex/vec3.hpp"

namespace tavex {

enum class TwinnedKind { decahedron, icosahedron };

// "decahedron", "icosahedron".
std::string_view twinned_name(TwinnedKind kind);

// The kind of that name. Error: UsageError for another name.
TwinnedKind twinned_kind(std::string_view name);

// What the twinned construction takes besides the families.
struct TwinnedSpec {
  TwinnedKind kind = TwinnedKind::decahedron;
  // gamma_twin, in the unit of the families' w (their surface energies): the twin planes lie at gamma_twin / 2 from
  // each segment's Wulff point. At least 0.
  double twin_energy = 0.0;
  // W: the elastic energy per volume of the strained segments, in the unit of w per unit of length (so that W V has
  // the unit of gamma A); W V is added to the particle's total. At least 0; none: no strain term.
  std::optional<double> strain_energy;
};

// The segments' homogeneous strain: map = R U with R a rotation and U the stretch, the same for every segment.
struct TwinStrain {
  std::array<Vec3, 3> axes{};         // the principal axes of U, crystal frame (unit vectors)
  std::array<double, 3> stretches{};  // U along each (1: unstrained); the strains are stretch - 1
  double volume_change = 0.0;         // det U - 1
  double largest = 0.0;               // the largest |stretch - 1|
};

// One segment.
struct TwinSegment {
  // The engine's model of the segment in the particle frame (build_model_on_planes on prepared Cartesian planes): its
  // planes are the families' planes in expansion order, then its twin planes, whose family is the extra last family
  // of model.inputs; with the filling, its atoms (its own strained lattice, FillingLattice kind 0, inside the planes
  // that carry a facet; the atoms on its twin planes included).
  Model model;
  Mat3 map{};             // rows of L: a crystal vector x appears in the particle frame as L x (det L > 0)
  Vec3 wulff_point{};     // where the segment's Wulff point lies in the particle frame (the origin when gamma_twin = 0)
  std::vector<int> twin_planes;  // its twin planes, 0-based indices into model.planes.planes
  std::vector<int> neighbours;   // the segment across each twin plane (0-based)
};

// A twin boundary: the facet two segments share.
struct TwinBoundary {
  std::array<int, 2> segments{};  // the two segments, first < second
  std::array<int, 2> planes{};    // the twin plane in each segment's model
  // The polygon, counter-clockwise around `normal`: indices into the surface's vertices followed by the interior
  // vertices (TwinnedParticle::vertex).
  std::vector<int> polygon;
  Vec3 normal{};       // unit, out of segments[0] into segments[1]
  double area = 0.0;
};

// Where a face of the surface comes from: the facet of plane `plane` of segment `segment`.
struct TwinnedFace {
  int segment = 0;
  int plane = 0;
};

// The energies, each family's surface energy gamma being its w before any size factor.
struct TwinnedEnergy {
  double surface = 0.0;         // sum over the faces of gamma A
  double twin = 0.0;            // gamma_twin times the twin boundaries' area
  double strain = 0.0;          // W V (0 without W)
  double total = 0.0;           // surface + twin + strain
  double per_v23 = 0.0;         // (surface + twin) / V^(2/3): the same at every size
  double single_per_v23 = 0.0;  // the single crystal's surface energy / V^(2/3), its own Wulff solid
  double single_total = 0.0;    // single_per_v23 V^(2/3): the single crystal of the particle's volume
  bool twinned_favoured = false;  // total < single_total
};

struct TwinnedParticle {
  TwinnedSpec spec;
  std::vector<double> energies;  // per family: gamma, its w before any size factor
  TwinStrain strain;
  std::vector<TwinSegment> segments;  // decahedron 5, icosahedron 20
  // The particle's outer surface as one model, for the writers and the measures: inputs (the families, their w with
  // any size factor), planes (one per face, in segment order: hkl the Miller indices in the segment's crystal, unit
  // the outward normal, w the family's w), poly (the vertices on the surface, every face's polygon counter-clockwise
  // from outside, the edges: the polygons' sides; closed as is_closed says), exact (exact_measures of that surface:
  // its area, the union's volume, per family its area fraction), size (with an atom count), atoms (the segments'
  // atoms, each shared one once, segment by segment in filling order) and sites (when asked).
  Model surface;
  std::vector<TwinnedFace> faces;        // per plane of surface.planes
  std::vector<Vec3> interior_vertices;   // vertices of the twin boundaries that are not on the surface
  std::vector<TwinBoundary> twin_boundaries;
  std::vector<std::array<int, 2>> reentrant_edges;  // the surface edges where the surface turns inwards (sorted)
  std::vector<std::array<int, 2>> flat_edges;       // the surface edges between two faces in one plane (sorted)
  double twin_area = 0.0;
  std::vector<int> atom_holders;         // per atom of surface.atoms.positions: how many segments hold it
  Model single_crystal;                  // the single crystal's Wulff solid of the families, of the particle's volume
  TwinnedEnergy energy;

  // Vertex i of a twin boundary's polygon.
  const Vec3& vertex(int i) const {
    const size_t n = surface.poly.vertices.size();
    const size_t k = static_cast<size_t>(i);
    return k < n ? surface.poly.vertices[k] : interior_vertices[k - n];
  }
};

// Refuses (CrystalError) a crystal a twinned particle cannot be: a lattice that is not exactly cubic, a point group
// other than m-3m (the families must carry the fcc crystal's symmetry for the segments to be each other's twins; no
// group is not refused here, build_twinned needs m-3m).
void check_twinned_crystal(const Crystal& crystal);

// Refuses (UsageError, the command line's message naming the kind as its type_lattice) a filling that is not fcc:
// with `fill` on, any lattice kind but 3.
void check_twinned_filling(bool fill, int lattice_kind);

// The twinned particle of `inputs`' families (settled and classified as make_inputs does).
// inputs.crystal: the point group m-3m (the families must carry the fcc crystal's symmetry for the segments to be
// each other's twins), no lattice or an exactly cubic one; every family an S family. options: the threads, the filling
// (lattice kind 3, fcc, of lattice_constant; each segment filled with its own strained lattice, the atoms of a shared
// twin plane kept once), sort_by_z, sites (coordination and site kinds as for single crystals, each facet's outermost
// layer taken over its own segment's atoms), atoms_target with rounding (one common factor on every w and on gamma_twin
// so that the particle holds that count). Every length in the unit of w.
// Errors: UsageError for a crystal, family, filling or energy the construction does not take, a twin energy so
// large that a twin plane carries no facet, an atom count no size reaches; InputError, InternalError as build_model.
TwinnedParticle build_twinned(Inputs inputs, const TwinnedSpec& spec, const BuildOptions& options = {});

// The twinned particle a front end describes in a ParticleSpec (a batch record, the Python module): its facets as
// build_particle takes them (particle_inputs; every one an S family), its crystal as settle_particle_crystal settles it
// with the point group m-3m when none is given (the command line's twinned run takes it so), refused by
// check_twinned_crystal; its build options' filling refused by check_twinned_filling, its threads, sort_by_z and sites;
// a size by its atom count (with its rounding), then build_twinned. Every length in the unit of w. Errors: those of
// settle_particle_crystal, particle_inputs, check_twinned_crystal, check_twinned_filling and build_twinned; UsageError
// for a size by diameter or volume, a filling structure or cell text (the filling is fcc by its lattice kind), an
// interface energy.
TwinnedParticle build_twinned_particle(ParticleSpec spec, const TwinnedSpec& twinned);

}  // namespace tavex
