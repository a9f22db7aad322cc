// The twinned particle: its segments built by the engine, joined, filled, sized and weighed.
#include <cmath>
#include <string>

#include "core/threads.hpp"
#include "tavex/errors.hpp"
#include "tavex/tolerances.hpp"
#include "twin/twin_parts.hpp"

namespace tavex {

namespace {

void check_inputs(const Inputs& inputs, const TwinnedSpec& spec, const BuildOptions& options) {
  check_twinned_crystal(inputs.crystal);
  if (!inputs.crystal.group)
    throw UsageError("a twinned particle needs its families expanded by the fcc crystal's point group m-3m");
  for (const Family& f : inputs.families)
    if (f.type != 'S') throw UsageError("a twinned particle takes S families only (no base facet)");
  if (!(spec.twin_energy >= 0.0) || !std::isfinite(spec.twin_energy))
    throw UsageError("the twin energy must be a finite number of at least 0");
  if (spec.strain_energy && (!(*spec.strain_energy >= 0.0) || !std::isfinite(*spec.strain_energy)))
    throw UsageError("the strain energy density must be a finite number of at least 0");
  if ((options.fill || options.atoms_target) && options.lattice_kind != 3)
    throw UsageError("a twinned particle is filled with the fcc lattice (lattice kind 3)");
}

// The families of a segment's model: the particle's and, last, its twin planes'.
Inputs with_twin_family(const Inputs& inputs, double twin_energy, size_t twins) {
  Inputs out = inputs;
  Family twin;
  twin.hkl = {1, 1, 1};
  twin.w = twin_energy / 2.0;
  twin.code = 1;
  twin.rule = 1;
  twin.plane_count = static_cast<int>(twins);
  out.families.push_back(twin);
  return out;
}

TwinSegment built(TwinSegment s, const Inputs& with_twin, Planes planes, unsigned threads) {
  BuildOptions build;
  build.threads = threads;
  s.model = build_model_on_planes(with_twin, std::move(planes), build);
  if (!s.model.poly.closed) throw UsageError("these families give a segment that does not close");
  return s;
}

// The segments of `inputs` (their w and the twin energy as given), each built by the engine.
std::vector<TwinSegment> build_segments(const Inputs& inputs, TwinnedKind kind, double twin_energy,
                                        unsigned threads) {
  std::vector<TwinSegment> segments;
  for (const SegmentFrame& frame : segment_frames(kind)) {
    TwinSegment s;
    s.map = frame.map;
    s.neighbours = frame.neighbours;
    Planes planes = segment_planes(inputs, frame, kind, twin_energy, s.wulff_point);
    const size_t first_twin = planes.planes.size() - frame.twins.size();
    for (size_t i = first_twin; i < planes.planes.size(); ++i) s.twin_planes.push_back(static_cast<int>(i));
    segments.push_back(
        built(std::move(s), with_twin_family(inputs, twin_energy, frame.twins.size()), std::move(planes), threads));
  }
  return segments;
}

// A segment's planes with every w (its families' and the twin planes' distance) f times its own: the particle
// scaled by f about its centre. With `facets_only`, only the planes that carry a facet, with the whole set's
// tolerances: the filling's inside test. A plane that only touches the solid (the icosahedron's {111} planes
// parallel to the twin planes touch it at its vertices) would otherwise reject, within the slack, an atom its
// facets keep: a shell of atoms would enter the particle in two steps as it grows.
Planes scaled_planes(const TwinSegment& s, double f, bool facets_only) {
  Planes scaled = s.model.planes;
  for (Plane& p : scaled.planes) p.w = p.w * f;
  prepare_cartesian_planes(scaled);
  if (!facets_only) return scaled;
  const Tolerances tol = scaled.tol;
  std::vector<Plane> kept;
  for (size_t q = 0; q < scaled.planes.size(); ++q)
    if (!s.model.poly.facets[q].polygon.empty()) kept.push_back(scaled.planes[q]);
  scaled.planes = std::move(kept);
  prepare_cartesian_planes(scaled);
  scaled.tol = tol;
  return scaled;
}

// The atoms of a segment scaled by f in the cells of `box` (f times the segment's vertices: only its box of points
// matters to the filling's ranges).
std::vector<Vec3> segment_atoms(const TwinSegment& s, double a, double f, unsigned threads) {
  Polyhedron box;
  for (const Vec3& v : s.model.poly.printed_vertices) box.printed_vertices.push_back(scale(v, f));
  const FillingLattice lattice = segment_lattice(s.map, a);
  return fill_atoms(scaled_planes(s, f, true), lattice, cell_ranges(box, lattice), false, threads).positions;
}

// The number of atoms of the particle of `segments` scaled by f: the count the particle built at f holds.
long long count_at(const std::vector<TwinSegment>& segments, double a, double f, unsigned threads) {
  std::vector<std::vector<Vec3>> fillings;
  for (const TwinSegment& s : segments) fillings.push_back(segment_atoms(s, a, f, threads));
  std::vector<const std::vector<Vec3>*> refs;
  for (const auto& x : fillings) refs.push_back(&x);
  return static_cast<long long>(join_atoms(refs, tol::kTwinAtomMerge * a).positions.size());
}

// The segments of `base` scaled by f, built again.
std::vector<TwinSegment> rescaled(const std::vector<TwinSegment>& base, double f, unsigned threads) {
  std::vector<TwinSegment> out;
  for (const TwinSegment& b : base) {
    TwinSegment s;
    s.map = b.map;
    s.neighbours = b.neighbours;
    s.twin_planes = b.twin_planes;
    s.wulff_point = scale(b.wulff_point, f);
    Inputs with_twin = b.model.inputs;
    for (Family& fam : with_twin.families) fam.w = fam.w * f;
    out.push_back(built(std::move(s), with_twin, scaled_planes(b, f, false), threads));
  }
  return out;
}

Inputs scaled_inputs(Inputs inputs, double f) {
  for (Family& fam : inputs.families) fam.w = fam.w * f;
  return inputs;
}

}  // namespace

void check_twinned_crystal(const Crystal& c) {
  if (c.lattice && !is_exactly_cubic(*c.lattice))
    throw CrystalError("--twinned: a twinned particle is an fcc crystal: its lattice must be cubic (cubic:a)");
  if (c.group && c.group->symbol != "m-3m")
    throw CrystalError("--twinned: a twinned particle's families are expanded by the fcc crystal's point group m-3m");
}

TwinnedParticle build_twinned(Inputs inputs, const TwinnedSpec& spec, const BuildOptions& options) {
  check_inputs(inputs, spec, options);
  const unsigned threads = resolve_thread_count(options.threads);
  const bool fill = options.fill || options.atoms_target.has_value();
  const double a = fill ? filling_lattice(3, options.lattice_constant).a : 0.0;
  TwinnedParticle particle;
  particle.spec = spec;
  for (const Family& f : inputs.families) particle.energies.push_back(f.w);
  particle.strain = segment_strain(spec.kind);

  // A size by atom count: one factor on every w and on the twin planes' distance scales the whole particle.
  particle.segments = build_segments(inputs, spec.kind, spec.twin_energy, threads);
  double factor = 1.0;
  if (options.atoms_target) {
    const SizeByCount r = size_by_atom_count([&](double f) { return count_at(particle.segments, a, f, threads); },
                                             *options.atoms_target, kMaxAtomTarget, options.rounding);
    factor = r.factor;
    particle.surface.size = {*options.atoms_target, r.factor, r.count};
    particle.segments = rescaled(particle.segments, factor, threads);
  }
  particle.surface.inputs = scaled_inputs(inputs, factor);
  join_segments(particle);
  Model& m = particle.surface;
  m.exact = exact_measures(m.inputs, m.planes, m.poly);

  if (fill) {
    for (TwinSegment& s : particle.segments) {
      s.model.atoms.filled = true;
      s.model.atoms.lattice = segment_lattice(s.map, a);
      s.model.atoms.positions = segment_atoms(s, a, 1.0, threads);
    }
    std::vector<const std::vector<Vec3>*> fillings;
    for (const TwinSegment& s : particle.segments) fillings.push_back(&s.model.atoms.positions);
    const JoinedAtoms joined = join_atoms(fillings, tol::kTwinAtomMerge * a);
    m.atoms.filled = true;
    m.atoms.lattice = filling_lattice(3, a);
    m.atoms.positions = joined.positions;
    particle.atom_holders = joined.holders;
    if (options.sort_by_z && !joined.positions.empty())
      m.atoms.order = falling_z_order(reinterpret_cast<const double*>(m.atoms.positions.data()) + 2, 3,
                                      m.atoms.positions.size(), kMaxZLayers, threads);
    if (m.size.target > 0) m.size.count = static_cast<long long>(m.atoms.positions.size());
    if (options.sites) m.sites = twinned_sites(particle, joined, a, threads);
  }

  // The energies: each family's w as given is its surface energy; the single crystal's Wulff solid of the same
  // families is weighed at the particle's volume (its energy per V^(2/3) is the same at every size).
  TwinnedEnergy& e = particle.energy;
  for (size_t f = 0; f < particle.faces.size(); ++f)
    e.surface += particle.energies[static_cast<size_t>(m.planes.planes[f].family)] * m.exact.facets[f].area;
  e.twin = spec.twin_energy * particle.twin_area;
  const double volume = m.exact.volume;
  e.strain = spec.strain_energy ? *spec.strain_energy * volume : 0.0;
  e.total = e.surface + e.twin + e.strain;
  const double v23 = std::cbrt(volume * volume);
  e.per_v23 = v23 > 0.0 ? (e.surface + e.twin) / v23 : 0.0;
  BuildOptions shape_only;
  shape_only.threads = threads;
  const Model unit = build_model(inputs, shape_only);
  if (unit.poly.closed && unit.exact.volume > 0.0) {
    e.single_per_v23 = unit.exact.surface_energy / std::cbrt(unit.exact.volume * unit.exact.volume);
    particle.single_crystal = build_model(scaled_inputs(inputs, std::cbrt(volume / unit.exact.volume)), shape_only);
  }
  e.single_total = e.single_per_v23 * v23;
  e.twinned_favoured = e.total < e.single_total;
  return particle;
}

}  // namespace tavex
