// The whole construction in one call.
#include "tavex/particle.hpp"

#include "core/threads.hpp"
#include "tavex/search.hpp"

namespace tavex {

Inputs make_inputs(const std::vector<FamilyInput>& families, const Crystal& crystal, const Control& control) {
  Inputs in;
  in.crystal = crystal;
  in.control = control;
  for (size_t i = 0; i < families.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    Family f = settle_family(families[i], control, crystal, number, number + 1);
    classify_family(f, crystal, number, number + 1, control.facet_file);
    in.families.push_back(f);
  }
  check_families_finite(in);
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
    m.size = scale_to_atom_count(m.inputs, *lattice, *options.atoms_target, threads);
    for (Family& f : m.inputs.families) f.w = f.w * m.size.factor;
  }
  m.planes = expand_families(m.inputs);
  prepare_planes(m.planes, cell);
  m.poly = build_polyhedron(m.planes, inside_records(PlaneSet(m.planes), threads).records);
  m.legacy = legacy_measures(m.inputs, m.planes, m.poly);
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

}  // namespace tavex
