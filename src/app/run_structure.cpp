// The crystal and the filling structure of a run: --lattice, --point-group, --structure and --cell.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/cli.hpp"
#include "app/run.hpp"
#include "io/errors.hpp"
#include "io/free_format.hpp"

namespace tavex {

namespace {

// A cell file is a few lines; anything far longer is not one (a device named by mistake).
constexpr size_t kMostCellBytes = size_t{64} << 20;

}  // namespace

std::string read_cell_file(const std::filesystem::path& path) {
  const std::string shown = path.string();
  std::FILE* f = std::fopen(shown.c_str(), "rb");
  if (f == nullptr) throw FileError("--cell " + shown + ": " + std::strerror(errno));
  std::string text;
  char buf[1 << 16];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    text.append(buf, n);
    if (text.size() > kMostCellBytes) {
      std::fclose(f);
      throw FileError("--cell " + shown + ": longer than 64 MiB, not a unit cell");
    }
  }
  const bool failed = std::ferror(f) != 0;
  const int err = errno;
  std::fclose(f);
  if (failed) throw FileError("--cell " + shown + ": " + std::strerror(err));
  return text;
}

namespace {

// The species' symbols of --element for a structure of `count` species; none when --element names one species
// of a one-species structure (the exports take --element then) or is not given.
std::vector<std::string> structure_symbols(const Options& o, int count, const std::string& what) {
  if (o.elements.empty()) return {};
  if (static_cast<int>(o.elements.size()) != count)
    throw CommandLineError("--element names " + std::to_string(o.elements.size()) + " species; " + what + " has " +
                           std::to_string(count));
  return o.elements;
}

}  // namespace

RunStructure settle_run_crystal(const Options& o) {
  RunStructure r;
  if (!o.cell.empty()) {
    const std::string source = o.cell.string();
    UnitCell cell;
    try {
      cell = parse_cell_text(read_cell_file(o.cell), source);
    } catch (const InputError& e) {
      throw FileError(e.what());
    }
    // The file is in angstrom, the run's lengths in its unit.
    const double k = angstrom_per_unit(o.length_unit);
    for (Vec3& row : cell.vectors)
      for (double& x : row) x = x / k;
    try {
      r.structure = structure_from_cell(cell, source, o.elements);
    } catch (const InputError& e) {
      throw FileError(e.what());
    }
    r.crystal = settle_crystal("", o.point_group);
    r.crystal.lattice = r.structure->lattice;
    if (r.crystal.group) check_group_fits(*r.crystal.group, *r.crystal.lattice);
    return r;
  }
  if (!o.structure.empty() && o.lattice.empty()) {
    // Its cell comes from lattice_const, read later; a cubic one keeps the integer normals.
    r.deferred = true;
    if (structure_system(o.structure) == "cubic") {
      r.crystal = settle_crystal("", o.point_group);
    } else if (!o.point_group.empty()) {
      r.crystal.group = point_group(o.point_group);
    }
    return r;
  }
  r.crystal = settle_crystal(o.lattice, o.point_group);
  if (!o.structure.empty()) {
    r.structure = builtin_structure(o.structure, *r.crystal.lattice);
    r.structure->symbols = structure_symbols(o, r.structure->species_count, "--structure " + o.structure);
  } else if (o.elements.size() > 1) {
    throw CommandLineError("--element names " + std::to_string(o.elements.size()) +
                           " species; without --structure or --cell the filling has one");
  }
  return r;
}

void settle_structure_cell(RunStructure& r, const Options& o, Model& model, TextOut& console) {
  Control& control = model.inputs.control;
  const bool deferred = r.deferred;
  if (deferred) {
    const CrystalLattice own = default_structure_lattice(o.structure, control.lattice_constant);
    if (!is_exactly_cubic(own)) {
      model.inputs.crystal.lattice = own;
      if (model.inputs.crystal.group) check_group_fits(*model.inputs.crystal.group, own);
    }
    r.structure = builtin_structure(o.structure, own);
    r.structure->symbols = structure_symbols(o, r.structure->species_count, "--structure " + o.structure);
    r.deferred = false;
  }
  if (!r.structure || control.do_atomistic == 0) return;
  const Structure& s = *r.structure;
  if (s.species_count > 1 && s.symbols.empty())
    throw CommandLineError("--structure " + s.name + " has " + std::to_string(s.species_count) +
                           " species: name them with --element, in the order of the README");
  const CrystalLattice& l = s.lattice;
  if (deferred) {
    if (l.c != l.a) {
      free_line(console, "-----> --structure " + s.name + ": a = ", l.a, " (lattice_const) and c = ", l.c,
                " (the ideal c/a; type_lattice not used)");
    } else {
      free_line(console, "-----> --structure " + s.name + ": a = ", l.a, " (lattice_const; type_lattice not used)");
    }
  } else if (!o.cell.empty()) {
    std::string names;
    for (const std::string& n : s.symbols) names += (names.empty() ? "" : " ") + n;
    free_line(console, "-----> --cell " + o.cell.string() + ": " + std::to_string(s.fractional.size()) +
                           " atoms of " + std::to_string(s.species_count) + " species (" + names + "), a = ",
              l.a, ", b = ", l.b, ", c = ", l.c, " (type_lattice and lattice_const not used)");
  } else {
    free_line(console, "-----> --structure " + s.name + ": a = ", l.a, " and c = ", l.c,
              " from the lattice (type_lattice and lattice_const not used)");
  }
  control.lattice_constant = l.a;
}

}  // namespace tavex
