// A twinned particle from a front end's ParticleSpec: the same crystal, families and filling as the command line's
// twinned run takes them.
#include <string>

#include "tavex/errors.hpp"
#include "tavex/twinned.hpp"

namespace tavex {

void check_twinned_filling(bool fill, int lattice_kind) {
  if (fill && lattice_kind != 3)
    throw UsageError("--twinned: a twinned particle is filled with the fcc lattice (type_lattice 3), not kind " +
                     std::to_string(lattice_kind));
}

TwinnedParticle build_twinned_particle(ParticleSpec spec, const TwinnedSpec& twinned) {
  if (spec.size.diameter != 0.0 || spec.size.volume != 0.0)
    throw UsageError("a twinned particle is sized by its atom count only (not by a diameter or a volume yet)");
  if (!spec.structure.empty() || !spec.cell_text.empty())
    throw UsageError("a twinned particle is filled with the fcc lattice by its lattice constant, not by a structure "
                     "or a cell");
  if (spec.interface_energy) throw UsageError("a twinned particle stands on no substrate (no interface energy)");
  // Its energies are the facet values as given: a unit would be taken and not applied.
  if (spec.energy_unit != EnergyUnit::none)
    throw UsageError("a twinned particle takes no energy unit (its energies are the facet values, in their own unit)");
  // The crystal as given is checked first, as the command line checks it (a cell that is not cubic is named as such
  // rather than as one the group m-3m does not fit); the group is m-3m when none is given.
  Crystal crystal = settle_particle_crystal(spec).crystal;
  check_twinned_crystal(crystal);
  if (spec.point_group.empty()) {
    spec.point_group = "m-3m";
    crystal = settle_particle_crystal(spec).crystal;
  }
  BuildOptions options = spec.build;
  check_twinned_filling(options.fill || spec.size.natoms != 0, options.lattice_kind);
  if (spec.size.natoms != 0) {
    options.atoms_target = spec.size.natoms;
    options.rounding = spec.size.rounding;
  }
  return build_twinned(particle_inputs(spec, crystal), twinned, options);
}

}  // namespace tavex
