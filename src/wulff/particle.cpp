// The whole construction in one call.
#include "tavex/particle.hpp"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "core/number_text.hpp"
#include "core/threads.hpp"
#include "tavex/errors.hpp"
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

namespace {

std::optional<FillingLattice> options_lattice(const BuildOptions& options) {
  if (!options.fill && !options.atoms_target) return std::nullopt;
  if (options.structure) return structure_filling(*options.structure);
  return filling_lattice(options.lattice_kind, options.lattice_constant, options.hexagonal_c);
}

// Every step after the planes: the polyhedron, the measures, the atoms and their sites.
void build_on_planes(Model& m, const std::optional<FillingLattice>& lattice, const BuildOptions& options,
                     unsigned threads) {
  check_resolvable(m.planes);
  m.poly = build_polyhedron(m.planes, inside_records(PlaneSet(m.planes), threads, false).records);
  if (options.legacy_measures) m.legacy = legacy_measures(m.inputs, m.planes, m.poly);
  m.exact = exact_measures(m.inputs, m.planes, m.poly);
  if (!m.poly.closed) m.open = open_direction(m.planes);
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
  if (options.interface_energy) m.interface = place_interface(m.inputs, *options.interface_energy, threads);
  if (options.atoms_target) {
    m.size = scale_to_atom_count(m.inputs, *lattice, *options.atoms_target, threads, options.rounding);
    for (Family& f : m.inputs.families) f.w = f.w * m.size.factor;
    m.interface.distance = m.interface.distance * m.size.factor;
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

SizeByAtoms scale_to_measure(const Inputs& inputs, double diameter, double volume, unsigned threads) {
  if ((diameter != 0.0) == (volume != 0.0)) throw UsageError("give one size: a diameter or a volume");
  const double target = volume != 0.0 ? volume : std::numbers::pi / 6.0 * diameter * diameter * diameter;
  const char* what = volume != 0.0 ? "volume" : "diameter";
  const double given = volume != 0.0 ? volume : diameter;
  if (!(given > 0.0) || !std::isfinite(target) || !(target > 0.0))
    throw UsageError(std::string("the ") + what + " " + number_text(given) + " is not a positive finite number");
  // The shape at the given w, then every w scaled by one factor: lengths scale with it, the volume with its cube.
  const CrystalLattice* cell = inputs.crystal.lattice ? &*inputs.crystal.lattice : nullptr;
  Planes planes = expand_families(inputs);
  prepare_planes(planes, cell);
  const Polyhedron poly = build_polyhedron(planes, inside_records(PlaneSet(planes), resolve_thread_count(threads), false).records);
  const ExactMeasures exact = exact_measures(inputs, planes, poly);
  if (!poly.closed || !(exact.volume > 0.0))
    throw UsageError(std::string("a ") + what + " needs a closed solid; these planes bound none");
  SizeByAtoms size;
  size.factor = std::cbrt(target / exact.volume);
  size.diameter = diameter;
  size.volume = volume;
  return size;
}

ParticleCrystal settle_particle_crystal(const ParticleSpec& spec) {
  ParticleCrystal r;
  if (!spec.structure.empty() && !spec.cell_text.empty())
    throw UsageError("give the filling's structure by name or by a cell, not both");
  if (!spec.cell_text.empty() && !spec.lattice.empty())
    throw UsageError("a cell file gives the lattice; no other lattice can be given with it");
  std::string lattice_text = spec.lattice;
  std::optional<CrystalLattice> structure_cell;
  if (!spec.cell_text.empty()) {
    UnitCell cell = parse_cell_text(spec.cell_text, spec.cell_source);
    for (Vec3& row : cell.vectors)
      for (double& x : row) x = x / spec.cell_angstrom_per_unit;
    r.structure = structure_from_cell(cell, spec.cell_source, spec.elements);
    structure_cell = r.structure->lattice;
  } else if (!spec.structure.empty() && spec.lattice.empty()) {
    const CrystalLattice own = default_structure_lattice(spec.structure, spec.build.lattice_constant);
    // The cubic ones keep the integer normals (the same planes); another cell gives the indices their meaning.
    if (!is_exactly_cubic(own)) structure_cell = own;
    r.structure = builtin_structure(spec.structure, own);
  }
  r.crystal = settle_crystal(structure_cell ? "" : lattice_text, spec.point_group);
  if (structure_cell) {
    r.crystal.lattice = *structure_cell;
    if (r.crystal.group) check_group_fits(*r.crystal.group, *structure_cell);
  }
  if (!spec.structure.empty() && !r.structure) r.structure = builtin_structure(spec.structure, *r.crystal.lattice);
  if (r.structure && spec.cell_text.empty() && !spec.elements.empty()) {
    if (static_cast<int>(spec.elements.size()) != r.structure->species_count)
      throw UsageError("the structure " + r.structure->name + " has " + std::to_string(r.structure->species_count) +
                       " species; " + std::to_string(spec.elements.size()) + " elements were given");
    r.structure->symbols = spec.elements;
  }
  return r;
}

namespace {

// The ParticleSpec's facets as settled inputs on `crystal` (taken by value: build_particle moves its own in).
Inputs inputs_of(const ParticleSpec& spec, Crystal crystal) {
  Inputs inputs;
  inputs.crystal = std::move(crystal);
  inputs.control.title = spec.title;
  std::vector<FamilyInput> families;
  families.reserve(spec.facets.size());
  for (const FacetSpec& f : spec.facets) families.push_back({f.type, f.hkl, 'w', f.value, f.code});
  add_families(inputs, families);
  return inputs;
}

}  // namespace

Inputs particle_inputs(const ParticleSpec& spec, const Crystal& crystal) { return inputs_of(spec, crystal); }

Model build_particle(const ParticleSpec& spec) {
  ParticleCrystal sc = settle_particle_crystal(spec);
  Inputs inputs = inputs_of(spec, std::move(sc.crystal));
  BuildOptions options = spec.build;
  if (sc.structure) {
    options.structure = sc.structure;
    options.fill = options.fill || spec.fill_structure;
  }
  InterfacePlacement interface;
  if (spec.interface_energy) interface = place_interface(inputs, *spec.interface_energy, options.threads);
  options.interface_energy.reset();
  const SizeSpec& size = spec.size;
  const int sizes = (size.diameter != 0.0) + (size.volume != 0.0) + (size.natoms != 0);
  if (sizes > 1) throw UsageError("give one size: a diameter, a volume or an atom count");
  SizeByAtoms measured;
  if (size.diameter != 0.0 || size.volume != 0.0) {
    measured = scale_to_measure(inputs, size.diameter, size.volume, options.threads);
    for (Family& f : inputs.families) f.w = f.w * measured.factor;
    interface.distance = interface.distance * measured.factor;
  } else if (size.natoms != 0) {
    options.atoms_target = size.natoms;
    options.rounding = size.rounding;
  }
  Model m = build_model(std::move(inputs), options);
  if (interface.placed) {
    m.interface = interface;
    m.interface.distance = interface.distance * m.size.factor;  // an atom count's factor (1 otherwise)
  }
  if (measured.diameter != 0.0 || measured.volume != 0.0) {
    measured.count = static_cast<long long>(m.atoms.positions.size());
    measured.reached = measured.volume != 0.0 ? m.exact.volume : 2.0 * m.exact.effective_radius;
    m.size = measured;
  }
  if (spec.energy_unit != EnergyUnit::none)
    m.energies = surface_energies(m.inputs, m.planes, m.exact, m.size.factor * spec.energy_factor, spec.energy_unit,
                                  spec.cell_angstrom_per_unit);
  return m;
}

}  // namespace tavex
