// The whole construction in one call.
#include "tavex/particle.hpp"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "core/threads.hpp"
#include "tavex/search.hpp"

namespace tavex {

Inputs make_inputs(const std::vector<FamilyInput>& families, const Crystal& crystal, const Control& control) {
  Inputs in;
  in.crystal = crystal;
  in.control = control;
  for (size_t i = 0; i < families.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    // family k stands on line k + 1 of a facet file; without one there is no line to name
    const int line = control.facet_file.empty() ? 0 : number + 1;
    Family f = settle_family(families[i], control, crystal, number, line);
    classify_family(f, crystal, number, line, control.facet_file);
    in.families.push_back(f);
  }
  check_families_finite(in);
  return in;
}

namespace {

std::optional<FillingLattice> options_lattice(const BuildOptions& options) {
  if (!options.fill && !options.atoms_target) return std::nullopt;
  return filling_lattice(options.lattice_kind, options.lattice_constant, options.hexagonal_c);
}

// Every step after the planes: the polyhedron, the measures, the atoms and their sites.
void build_on_planes(Model& m, const std::optional<FillingLattice>& lattice, const BuildOptions& options,
                     unsigned threads) {
  check_resolvable(m.planes);
  m.poly = build_polyhedron(m.planes, inside_records(PlaneSet(m.planes), threads, false).records);
  if (options.legacy_measures) m.legacy = legacy_measures(m.inputs, m.planes, m.poly);
  m.exact = exact_measures(m.inputs, m.planes, m.poly);
  if (lattice) {
    m.atoms = fill_atoms(m.planes, *lattice, cell_ranges(m.poly, *lattice), options.sort_by_z, threads);
    if (m.size.target > 0) m.size.count = static_cast<long long>(m.atoms.positions.size());
    if (options.sites) {
      m.sites = atom_sites(m.atoms, m.planes, m.poly, static_cast<int>(m.inputs.families.size()), threads);
      m.sites.analysed = true;
    }
  }
}

}  // namespace

Model build_model(Inputs inputs, const BuildOptions& options) {
  Model m;
  m.inputs = std::move(inputs);
  const unsigned threads = resolve_thread_count(options.threads);
  const CrystalLattice* cell = m.inputs.crystal.lattice ? &*m.inputs.crystal.lattice : nullptr;
  const std::optional<FillingLattice> lattice = options_lattice(options);
  if (options.atoms_target) {
    m.size = scale_to_atom_count(m.inputs, *lattice, *options.atoms_target, threads, options.rounding);
    for (Family& f : m.inputs.families) f.w = f.w * m.size.factor;
  }
  m.planes = expand_families(m.inputs);
  prepare_planes(m.planes, cell);
  build_on_planes(m, lattice, options, threads);
  return m;
}

Model build_model_on_planes(Inputs inputs, Planes planes, const BuildOptions& options) {
  if (options.atoms_target) throw UsageError("a size by atom count needs the families, not a plane set");
  Model m;
  m.inputs = std::move(inputs);
  m.planes = std::move(planes);
  build_on_planes(m, options_lattice(options), options, resolve_thread_count(options.threads));
  return m;
}

namespace {

std::string real_text(double x) {
  char b[32];
  std::snprintf(b, sizeof b, "%.17g", x);
  return b;
}

}  // namespace

Model build_particle(const ParticleSpec& spec) {
  const Crystal crystal = settle_crystal(spec.lattice, spec.point_group);
  Control control;
  control.title = spec.title;
  std::vector<FamilyInput> families;
  for (const FacetSpec& f : spec.facets) families.push_back({f.type, f.hkl, 'w', f.value, f.code});
  Inputs inputs = make_inputs(families, crystal, control);
  BuildOptions options = spec.build;
  const SizeSpec& size = spec.size;
  const int sizes = (size.diameter != 0.0) + (size.volume != 0.0) + (size.natoms != 0);
  if (sizes > 1) throw UsageError("give one size: a diameter, a volume or an atom count");
  if (size.natoms != 0) {
    options.atoms_target = size.natoms;
    options.rounding = size.rounding;
    return build_model(std::move(inputs), options);
  }
  if (size.diameter == 0.0 && size.volume == 0.0) return build_model(std::move(inputs), options);
  const double target = size.volume != 0.0 ? size.volume
                                           : std::numbers::pi / 6.0 * size.diameter * size.diameter * size.diameter;
  const char* what = size.volume != 0.0 ? "volume" : "diameter";
  const double given = size.volume != 0.0 ? size.volume : size.diameter;
  if (!(given > 0.0) || !std::isfinite(target) || !(target > 0.0))
    throw UsageError(std::string("the ") + what + " " + real_text(given) + " is not a positive finite number");
  // The shape at the given w, then every w scaled by one factor: lengths scale with it, the volume with its cube.
  BuildOptions shape_only;
  shape_only.threads = options.threads;
  const Model at_one = build_model(inputs, shape_only);
  if (!at_one.poly.closed || !(at_one.exact.volume > 0.0))
    throw UsageError(std::string("a ") + what + " needs a closed solid; these planes bound none");
  const double factor = std::cbrt(target / at_one.exact.volume);
  for (Family& f : inputs.families) f.w = f.w * factor;
  Model m = build_model(std::move(inputs), options);
  m.size.factor = factor;
  return m;
}

}  // namespace tavex
