#pragma once
// The whole construction in one call: from facet families to the polyhedron, its measures and, when asked, its
// atoms and their sites. For callers that want the result, not the legacy files (the Python module, the batch
// mode, programs of their own). Nothing is read, written or printed.
#include <optional>
#include <string>
#include <vector>

#include "tavex/inputs.hpp"
#include "tavex/model.hpp"
#include "tavex/structures.hpp"

namespace tavex {

// How one construction runs.
struct BuildOptions {
  // Threads of this construction (0: every core). A caller running many constructions at once gives each 1.
  unsigned threads = 1;
  // The filling: off by default. kind, a and c as filling_lattice takes them, or a crystal structure (on the
  // crystal's cell: the caller keeps the two the same), which is taken instead.
  bool fill = false;
  int lattice_kind = 3;
  double lattice_constant = 1.0;
  double hexagonal_c = 0.0;
  std::optional<Structure> structure;
  bool sort_by_z = false;  // the rows of the atoms by falling z (Atoms::order)
  bool sites = false;      // analyse the atom sites (with the filling)
  // Scale every family's w by one common factor so that the filling holds the atom count closest to this
  // (ties: the smaller); implies the filling.
  std::optional<long long> atoms_target;
  Rounding rounding = Rounding::closest;  // how atoms_target is reached
  // Place the first B family by this interface energy G (place_interface) before any size.
  std::optional<double> interface_energy;
  // Also the legacy measures (Model::legacy: the legacy files' numbers); left empty otherwise.
  bool legacy_measures = false;
};

// Settles and classifies every family (settle_family, classify_family; families numbered from 1, on lines 2, 3,
// ... of control.facet_file for the messages) into the Inputs of a construction.
// Errors: InputError for a family the construction cannot take (see settle_family, classify_family), and for
// values too large to give finite planes (check_families_finite).
Inputs make_inputs(const std::vector<FamilyInput>& families, const Crystal& crystal = {}, const Control& control = {});

// Builds the model of `inputs`: as `options` asks the base placed by an interface energy and the size by atom
// count (the interface's distance scaled with it), then the planes (expand_families, prepare_planes on the
// crystal's cell), the inside points by the output-sensitive search (inside_records), the polyhedron, the exact
// measures, the open direction when the polyhedron is not closed and, as asked, the legacy measures, the atoms
// and their sites. Every length in the unit of w.
// Errors: InputError (a value the construction cannot take), UsageError (a size no scale reaches, a filling that
// does not fit the cell), InternalError.
Model build_model(Inputs inputs, const BuildOptions& options = {});

// The model of a plane set the caller made and prepared (prepare_planes, or prepare_cartesian_planes for normals of
// its own): the inside points by inside_records, the polyhedron, the exact measures and, as `options` asks, the
// legacy measures, the atoms and their sites, as build_model computes them after its expansion. inputs: the families that the planes' `family`
// indices refer to (the measures sum over them).
// Errors: UsageError for options.atoms_target (a size by atom count scales the families, which these planes are not
// expanded from); InputError, InternalError as build_model.
Model build_model_on_planes(Inputs inputs, Planes planes, const BuildOptions& options = {});

// A particle as the front ends describe it (the Python module, the batch records, `tavex shape`): forms with
// their values, a cell and a point group by their text, a size. Every front end fills the defaults it documents.
struct FacetSpec {
  Hkl hkl{};            // Miller indices of the cell (integer indices without one)
  double value = 0.0;   // w: the distance of the plane from the Wulff point, or a surface energy (proportional)
  char type = 'S';      // 'S' a facet, 'B' a base facet (the substrate plane: one plane, never expanded)
  int code = 1;         // the legacy multiplicity code, used when no point group is given
};

// At most one of diameter, volume and natoms is set (above 0): the size every w is scaled to by one common factor.
struct SizeSpec {
  double diameter = 0.0;   // the equivalent-sphere diameter 2 r_eff, unit of w
  double volume = 0.0;     // unit of w cubed
  long long natoms = 0;    // the filling's atom count (needs the filling)
  Rounding rounding = Rounding::closest;  // how natoms is reached: closest (ties to the smaller), above, below
};

struct ParticleSpec {
  std::vector<FacetSpec> facets;
  std::string lattice;      // a cell as --lattice takes it ("cubic:4.08", "hexagonal:a,c", "a,b,c,al,be,ga"); ""
                            // none (integer indices)
  std::string point_group;  // a symbol as --point-group takes it; "" the families' multiplicity codes
  SizeSpec size;
  std::string title;        // carried into the summaries
  BuildOptions build;       // the filling, the sites, the threads
  // The filling's structure (at most one of the two): a built-in as builtin_structure takes it ("hcp",
  // "rutile:u=0.305"), on the cell of `lattice`, or without one default_structure_lattice(structure,
  // build.lattice_constant); or the text of a POSCAR or extended XYZ cell (parse_cell_text, named cell_source in
  // messages), whose cell is then the crystal's (`lattice` stays ""). Either turns the filling on.
  std::string structure;
  std::string cell_text;
  std::string cell_source = "cell";
  double cell_angstrom_per_unit = 1.0;  // the cell text's lengths (A) over this are in the unit of w (10 for nm);
                                        // also the A per unit of w of the energies' areas
  std::vector<std::string> elements;  // the species' symbols in the structure's order (a cell file: instead of its own)
  std::optional<double> interface_energy;  // G: the first B family's place (place_interface)
  // false: the structure or cell gives the crystal only, the filling stays as build.fill says (a caller that
  // wants the shape of a particle whose atoms it asks for apart)
  bool fill_structure = true;
  // The facet values read as surface energies in this unit (Model::energies by surface_energies); none: not.
  EnergyUnit energy_unit = EnergyUnit::none;
  double energy_factor = 1.0;  // the values are the energies times this (a caller that scaled them itself)
};

// The crystal and the filling structure of a ParticleSpec: settle_crystal on its lattice (or the structure's cell: a
// cell file's, or the default cell of a non-cubic built-in without a lattice) and point group, and the structure (none
// without structure or cell_text). Errors: those of settle_crystal, builtin_structure, default_structure_lattice,
// parse_cell_text and structure_from_cell; UsageError for a structure and a cell text together, a cell text with a
// lattice, elements whose number is not the structure's species count.
struct ParticleCrystal {
  Crystal crystal;
  std::optional<Structure> structure;
};
ParticleCrystal settle_particle_crystal(const ParticleSpec& spec);

// The Inputs of a ParticleSpec's facets (as w values, with its title) on `crystal` (settle_particle_crystal's):
// make_inputs. Errors: those of make_inputs.
Inputs particle_inputs(const ParticleSpec& spec, const Crystal& crystal);

// The common factor on every w that gives the solid of `inputs` the equivalent-sphere diameter `diameter` (2 r_eff)
// or the volume `volume` (exactly one above 0; unit of w, cubed for the volume): (V_target / V)^(1/3) with V the
// exact volume at the given w (on the crystal's cell). Returns the size with factor, diameter or volume set
// (reached is the caller's, from the sized solid). Errors: UsageError for none or both, a size that is not a
// positive finite number, planes that bound no closed solid.
SizeByAtoms scale_to_measure(const Inputs& inputs, double diameter, double volume, unsigned threads = 1);

// The particle `spec` describes: make_inputs on its facets with the crystal of settle_particle_crystal, the interface
// energy's base, then build_model; a diameter or volume size scales every w by scale_to_measure first (and size.reached
// is the sized solid's diameter or volume), an atom count as BuildOptions::atoms_target does; with an energy_unit the
// surface energies of the sized solid (surface_energies, cell_angstrom_per_unit A per unit of w). Errors: those of
// settle_particle_crystal, place_interface, make_inputs and build_model; UsageError for more than one size, a size that
// is not a positive finite number, a size of a solid that does not close.
Model build_particle(const ParticleSpec& spec);

}  // namespace tavex
