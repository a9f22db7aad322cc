#pragma once
// What the command line asks for beyond the plain run. A default Options is the plain run.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tavex/energies.hpp"
#include "tavex/particle.hpp"

namespace tavex {

enum class ExportFormat { stl, obj, vtk, geo, json, xyz, lammps, html };

enum class LengthUnit { angstrom, nm, bohr };

struct Options {
  bool help = false;                  // -h, --help: usage on standard output, nothing read or written
  bool version = false;               // --version: "tavex <version>" on standard output
  std::filesystem::path dir = ".";    // -C DIR: where the inputs are read and every result is written
  std::set<ExportFormat> exports;     // --export LIST (resolved: `all` expanded against the run)
  bool export_all = false;            // `all` was asked: formats that do not apply are left out silently
  std::string element = "X";          // --element SYMBOL: the first (or only) symbol of the list
  std::vector<std::string> elements;  // --element A[,B...]: the species of a structure, in its order (empty: none)
  LengthUnit length_unit = LengthUnit::angstrom;  // --length-unit: the input's lengths (and the legacy files')
  LengthUnit export_unit = LengthUnit::angstrom;  // --export-unit: every export's lengths
  unsigned threads = 0;               // --threads N; 0: every core the process may use
  bool no_scratch = false;            // --no-scratch: no temp.* files, output-sensitive vertex search
  bool sites = false;                 // --sites: atom-site table on standard output
  std::optional<long long> atoms_target;  // --atoms N
  Rounding rounding = Rounding::closest;  // --rounding closest|above|below (with --atoms)
  bool rounding_given = false;
  double diameter = 0.0;              // --diameter D (0: not given), the input's length unit
  double volume = 0.0;                // --volume V (0: not given), its cube
  std::string structure;              // --structure NAME[:u=...]: the filling's structure ("" none)
  std::filesystem::path cell;         // --cell FILE (empty: none)
  EnergyUnit energy_unit = EnergyUnit::none;  // --energy-unit J/m2|eV/A2
  std::optional<double> interface_energy;     // --interface-energy G
  std::string lattice;                // --lattice CELL, as given ("" none)
  std::string point_group;            // --point-group SYMBOL, as given ("" none)

  // `tavex shape`: the particle described on the command line instead of the two input files.
  std::vector<FacetSpec> facets;      // --facet HKL=VALUE and --base HKL=VALUE, in order
  std::string facet_file;             // a facet family file given as an argument ("" none)
  bool legacy = false;                // --legacy: also the legacy result files (tavex shape; a twinned run: the
                                      // legacy run of the single crystal)
  std::string title;                  // --title TEXT

  // A twinned particle (the run on the input files and `tavex shape`).
  std::string twinned;                // --twinned KIND: decahedron or icosahedron ("" a single crystal)
  double twin_energy = 0.0;           // --twin-energy G (with --twinned)
  std::optional<double> strain_energy;  // --strain-energy W (with --twinned)
};

}  // namespace tavex
