// The whole construction in one call.
#include "tavex/particle.hpp"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "core/threads.hpp"
#include "tavex/search.hpp"

namespace tavex {

namespace {

// Settles and classifies the families into `in`, whose crystal and control are set.
void add_families(Inputs& in, const std::vector<FamilyInput>& families) {
  const Control& control = in.control;
  in.families.reserve(families.size());
  for (size_t i = 0; i < families.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    // family k stands on line k + 1 of a facet file; without one there is no line to name
    const int line = control.facet_file.empty() ? 0 : number + 1;
    Family f = settle_family(families[i], control, in.crystal, number, line);
    classify_family(f, in.crystal, number, line, control.facet_file);
    in.families.push_back(f);
  }
  check_families_finite(in);
}

}  // namespace

Inputs make_inputs(const std::vector<FamilyInput>& families, const Crystal& crystal, const Control& control) {
  Inputs in;
  in.crystal = crystal;
  in.control = control;
  add_families(in, families);
  return in;
}

Model build_model(Inputs inputs, const BuildOptions& options) {
  Model m;
  m.inputs = std::move(inputs);
  const unsigned threads = resolve_thread_count(options.threads);
  const CrystalLattice* cell = m.inputs.crystal.lattice ? &*m.inputs.crystal.lattice : nullptr;
  const bool fill = options.fill || options.atoms_target.has_value();
  std::optional<FillingLattice> lattice;
  if (fill) lattice = filling_lattice(options.lattice_kind, options.lattice_constant, options.hexagonal_c);
  if (options.atoms_target) {
    m.size = scale_to_atom_count(m.inputs, *lattice, *options.atoms_target, threads, options.rounding);
    for (Family& f : m.inputs.families) f.w = f.w * m.size.factor;
  }
  m.planes = expand_families(m.inputs);
  prepare_planes(m.planes, cell);
  check_resolvable(m.planes);
  m.poly = build_polyhedron(m.planes, inside_records(PlaneSet(m.planes), threads, false).records);
  if (options.legacy_measures) m.legacy = legacy_measures(m.inputs, m.planes, m.poly);
  m.exact = exact_measures(m.inputs, m.planes, m.poly);
  if (fill) {
    m.atoms = fill_atoms(m.planes, *lattice, cell_ranges(m.poly, *lattice), options.sort_by_z, threads);
    if (m.size.target > 0) m.size.count = static_cast<long long>(m.atoms.positions.size());
    if (options.sites) {
      m.sites = atom_sites(m.atoms, m.planes, m.poly, static_cast<int>(m.inputs.families.size()), threads);
      m.sites.analysed = true;
    }
  }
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
  Inputs inputs;  // make_inputs, without copying the crystal
  inputs.crystal = settle_crystal(spec.lattice, spec.point_group);
  inputs.control.title = spec.title;
  std::vector<FamilyInput> families;
  families.reserve(spec.facets.size());
  for (const FacetSpec& f : spec.facets) families.push_back({f.type, f.hkl, 'w', f.value, f.code});
  add_families(inputs, families);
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
