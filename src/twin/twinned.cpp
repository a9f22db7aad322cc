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
  for (const Family& f : inputs.families)
    if (f.type != 'S') throw UsageError("a twinned particle takes S families only (no base facet)");
  if (!(spec.twin_energy >= 0.0) || !std::isfinite(spec.twin_energy))
    throw UsageError("the twin energy must be a finite number of at least 0");
  if (spec.strain_energy && (!(*spec.strain_energy >= 0.0) || !std::isfinite(*spec.strain_energy)))
    throw UsageError("the strain energy density must be a finite number of at least 0");
  if ((options.fill || options.atoms_target) && (options.lattice || options.lattice_kind != 3))
    throw UsageError("a twinned particle is filled with the fcc lattice (lattice kind 3)");
}

// The segments of `inputs` (their w and the twin energy as given), each built by the engine; filled with its own
// lattice of constant `a` when a > 0.
std::vector<TwinSegment> build_segments(const Inputs& inputs, TwinnedKind kind, double twin_energy, double a,
                                        unsigned threads) {
  Inputs with_twin = inputs;
  Family twin;
  twin.hkl = {1, 1, 1};
  twin.w = twin_energy / 2.0;
  twin.code = 1;
  twin.rule = 1;
  with_twin.families.push_back(twin);
  std::vector<TwinSegment> segments;
  for (const SegmentFrame& frame : segment_frames(kind)) {
    TwinSegment s;
    s.map = frame.map;
    s.neighbours = frame.neighbours;
    Planes planes = segment_planes(inputs, frame, kind, twin_energy, s.wulff_point);
    const size_t first_twin = planes.planes.size() - frame.twins.size();
    for (size_t i = first_twin; i < planes.planes.size(); ++i) s.twin_planes.push_back(static_cast<int>(i));
    BuildOptions build;
    build.threads = threads;
    if (a > 0.0) {
      build.fill = true;
      build.lattice = segment_lattice(frame.map, a);
    }
    with_twin.families.back().plane_count = static_cast<int>(frame.twins.size());
    s.model = build_model_on_planes(with_twin, std::move(planes), build);
    if (!s.model.poly.closed) throw UsageError("these families give a segment that does not close");
    segments.push_back(std::move(s));
  }
  return segments;
}

// The number of atoms of the particle whose every w (and the twin planes' distance) is f times those of `segments`.
long long count_at(const std::vector<TwinSegment>& segments, double a, double f, unsigned threads) {
  std::vector<std::vector<Vec3>> fillings;
  for (const TwinSegment& s : segments) {
    Planes scaled = s.model.planes;
    for (Plane& p : scaled.planes) p.w = p.w * f;
    prepare_cartesian_planes(scaled);
    Polyhedron box;  // only its box of points matters to the filling's ranges
    for (const Vec3& v : s.model.poly.printed_vertices) box.printed_vertices.push_back(scale(v, f));
    const FillingLattice lattice = segment_lattice(s.map, a);
    fillings.push_back(fill_atoms(scaled, lattice, cell_ranges(box, lattice), false, threads).positions);
  }
  std::vector<const std::vector<Vec3>*> refs;
  for (const auto& x : fillings) refs.push_back(&x);
  return static_cast<long long>(join_atoms(refs, tol::kTwinAtomMerge * a).positions.size());
}

Inputs scaled_inputs(Inputs inputs, double f) {
  for (Family& fam : inputs.families) fam.w = fam.w * f;
  return inputs;
}

}  // namespace

void check_twinned_crystal(const Crystal& c) {
  if (c.lattice && !is_exactly_cubic(*c.lattice))
    throw CrystalError("--twinned: a twinned particle is an fcc crystal: its lattice must be cubic (cubic:a)");
  if (!c.group || c.group->symbol != "m-3m")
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
  double factor = 1.0;
  if (options.atoms_target) {
    const std::vector<TwinSegment> at_one = build_segments(inputs, spec.kind, spec.twin_energy, 0.0, threads);
    const SizeByCount r = size_by_atom_count([&](double f) { return count_at(at_one, a, f, threads); },
                                             *options.atoms_target, kMaxAtomTarget, options.rounding);
    factor = r.factor;
    particle.surface.size = {*options.atoms_target, r.factor, r.count};
  }
  const Inputs sized = scaled_inputs(inputs, factor);
  particle.segments = build_segments(sized, spec.kind, spec.twin_energy * factor, fill ? a : 0.0, threads);
  particle.surface.inputs = sized;
  join_segments(particle);
  Model& m = particle.surface;
  m.exact = exact_measures(m.inputs, m.planes, m.poly);

  if (fill) {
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
