#pragma once
// What the command line asks for beyond the plain run. A default Options is the plain run.
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace tavex {

enum class ExportFormat { stl, obj, vtk, geo, json, xyz, lammps, html };

enum class LengthUnit { angstrom, nm, bohr };

struct Options {
  bool help = false;                  // -h, --help: usage on standard output, nothing read or written
  bool version = false;               // --version: "tavex <version>" on standard output
  std::filesystem::path dir = ".";    // -C DIR: where the inputs are read and every result is written
  std::set<ExportFormat> exports;     // --export LIST (resolved: `all` expanded against the run)
  bool export_all = false;            // `all` was asked: formats that do not apply are left out silently
  std::string element = "X";          // --element SYMBOL
  LengthUnit length_unit = LengthUnit::angstrom;  // --length-unit
  unsigned threads = 0;               // --threads N; 0: every core the process may use
  bool no_scratch = false;            // --no-scratch: no temp.* files, output-sensitive vertex search
  bool sites = false;                 // --sites: atom-site table on standard output
  std::optional<long long> atoms_target;  // --atoms N
  std::string lattice;                // --lattice SPEC, as given ("" none)
  std::string point_group;            // --point-group SYMBOL, as given ("" none)
  std::string twinned;                // --twinned KIND: decahedron or icosahedron ("" a single crystal)
  double twin_energy = 0.0;           // --twin-energy G (with --twinned)
  std::optional<double> strain_energy;  // --strain-energy W (with --twinned)
  bool legacy = false;                // --legacy: with --twinned, also the legacy run of the single crystal
};

}  // namespace tavex
