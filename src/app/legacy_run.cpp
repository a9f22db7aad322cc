// The command line's legacy run: the engine's steps in their fixed order, each followed by its result files and
// console lines, then the exports.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>
#include <optional>
#include <string>

#include "app/cli.hpp"
#include "app/run.hpp"
#include "core/threads.hpp"
#include "exports/exports.hpp"
#include "io/errors.hpp"
#include "io/file_releaser.hpp"
#include "io/free_format.hpp"
#include "io/free_reader.hpp"
#include "io/safe_files.hpp"
#include "legacy/legacy.hpp"
#include "legacy/rules.hpp"
#include "tavex/crystal.hpp"
#include "tavex/energies.hpp"
#include "tavex/particle.hpp"
#include "tavex/search.hpp"
#include "tavex/twinned.hpp"

namespace tavex {

namespace {

// The vertical displacement of the simple hexagonal filling, asked for on the console.
double read_displacement_c(TextOut& console, std::FILE* standard_input) {
  free_line(console, "Dammi spostamento c:");
  console.flush();
  FreeReader in(standard_input, "standard input");
  double c = 0.0;
  if (in.read({FreeReader::finite_real(c, "c")}) == 0) in.fail("expected a finite real for c, found '/'");
  return c;
}

// The filling's lattice from the control values: lattice_const checked first, then the kind, whose kind 5 takes the
// cell's c or asks for it.
FillingLattice legacy_filling_lattice(const Control& control, TextOut& console, std::FILE* standard_input,
                                      double cell_c) {
  try {
    check_lattice_constant(control.lattice_constant);
    double c = cell_c;
    if (control.lattice_kind == 5 && c == 0.0) c = read_displacement_c(console, standard_input);
    return filling_lattice(control.lattice_kind, control.lattice_constant, c);
  } catch (const InputError& e) {
    stop_on(e, console);
  }
}

// Every step of the legacy run; the exports are the caller's.
void legacy_steps(const RunContext& ctx, const OutputDir& dir, const Options& settled, Model& model,
                  RunStructure& run_structure) {
  TextOut& console = ctx.console;
  const Options& options = ctx.options;
  settle_structure_cell(run_structure, options, model, console);
  const std::optional<Structure>& structure = run_structure.structure;
  const CrystalLattice* cell = model.inputs.crystal.lattice ? &*model.inputs.crystal.lattice : nullptr;
  const double cell_c = cell && !structure ? fill_from_cell(*cell, model.inputs.control, console) : 0.0;
  read_facet_file(dir, console, model.inputs, ctx.notes);
  const unsigned threads = resolve_thread_count(options.threads);
  if (options.interface_energy) {
    model.interface = place_interface(model.inputs, *options.interface_energy, threads);
    const Family& base = model.inputs.families[static_cast<size_t>(model.interface.family)];
    free_line(console, "-----> --interface-energy: family " + std::to_string(model.interface.family + 1) +
                           " (the base) at w = ", base.w,
              model.interface.free ? " (beyond the free shape: it carries no facet)" : "");
  }
  // The filling's lattice: the structure's, or the control file's kind.
  const auto filling = [&] {
    return structure ? structure_filling(*structure)
                     : legacy_filling_lattice(model.inputs.control, console, ctx.standard_input, cell_c);
  };
  std::optional<FillingLattice> lattice;
  if (options.atoms_target) {
    // The run goes on with the scaled w as if read; the facet file keeps what it holds.
    lattice = filling();
    model.size = scale_to_atom_count(model.inputs, *lattice, *options.atoms_target, threads, options.rounding);
  } else if (options.diameter > 0.0 || options.volume > 0.0) {
    model.size = scale_to_measure(model.inputs, options.diameter, options.volume, threads);
  }
  for (Family& f : model.inputs.families) f.w = f.w * model.size.factor;
  model.interface.distance = model.interface.distance * model.size.factor;
  model.planes = expand_families(model.inputs);
  write_plane_file(model.planes, dir, console);
  prepare_planes(model.planes, cell);
  try {
    check_resolvable(model.planes);
  } catch (const InputError& e) {
    stop_on(e, console);
  }
  // Repeated families add no vertex but every triple with them is still searched (the scratch files grow with
  // them as M^3): named on every run.
  note_repeated_families(model.planes, model.inputs.control.facet_file, ctx.notes);

  // Opened before the search and closed after the solid's files; never written, so an existing file keeps its content.
  ResultFile comsol = dir.open("out.vertici_per_comsol.dat", ResultFile::Mode::keep);
  const bool scratch = !ctx.options.no_scratch;
  std::vector<VertexRecord> records;
  try {
    if (scratch) {
      records = search_with_scratch_files(model.planes, dir, console, threads);
    } else {
      InsideSearch s = inside_records(PlaneSet(model.planes), threads);
      print_search_progress(s, console);
      records = std::move(s.records);
    }
  } catch (const InputError& e) {
    stop_on(e, console);
  }
  free_line(console, rules::kDashes80);
  free_line(console);

  model.poly = build_polyhedron(model.planes, records);
  model.legacy = legacy_measures(model.inputs, model.planes, model.poly);
  write_solid_files(model, dir, console, scratch, threads);
  comsol.close();
  model.exact = exact_measures(model.inputs, model.planes, model.poly);
  if (!model.poly.closed) model.open = open_direction(model.planes);
  if (options.energy_unit != EnergyUnit::none)
    model.energies = surface_energies(model.inputs, model.planes, model.exact, model.size.factor, options.energy_unit,
                                      angstrom_per_unit(options.length_unit));

  const Control& control = model.inputs.control;
  if (control.do_atomistic == 0) {
    free_line(console);
    free_line(console, ":::: NO Atomistic Cell REQUIRED in «Input_TAVEX.input»");
  } else {
    free_line(console);
    free_line(console, ".... Handling atomistic cell ...");
    if (!lattice) lattice = filling();
    model.atoms = fill_with_files(model.planes, model.poly, *lattice, control.sort_atoms, dir, console, threads, scratch);
  }
  if (model.atoms.filled && wants_sites(settled)) {
    model.sites = atom_sites(model.atoms, model.planes, model.poly, static_cast<int>(model.inputs.families.size()),
                             threads);
    model.sites.analysed = true;
  }
  if (options.atoms_target) {
    // The count-only pass shares the filling's loop, test and box rule (on the vertices rounded as printed), but
    // its vertices are those of factor 1 scaled: a vertex that rounds the other way at a printed digit may still
    // let the two try different points. The count reported is the filling's.
    const long long filled = static_cast<long long>(model.atoms.positions.size());
    if (model.size.count != filled && ctx.notes) {
      std::fprintf(ctx.notes, "tavex: note: --atoms: the search counted %lld atoms at this factor, the filling %lld\n",
                   model.size.count, filled);
    }
    model.size.count = filled;
    print_size(model.size, console);
  } else if (options.diameter > 0.0 || options.volume > 0.0) {
    model.size.count = static_cast<long long>(model.atoms.positions.size());
    model.size.reached = options.volume > 0.0 ? model.exact.volume : 2.0 * model.exact.effective_radius;
    print_size(model.size, console, model.atoms.filled);
  }
  if (options.sites) print_sites(model.sites, model.inputs, console, model.atoms.lattice.symbols);
  euler_check(model.poly, console);
  // Where an open set is open: a note, so that the run's standard output keeps its lines.
  if (model.open.open && ctx.notes) std::fprintf(ctx.notes, "tavex: note: %s\n", open_direction_text(model.open).c_str());
}

// A directory named by -C that cannot hold a run: which of the three it is, named.
void check_run_directory(const RunContext& ctx) {
  if (ctx.dir == std::filesystem::path(".")) return;
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(ctx.dir, ec);
  const std::string shown = ctx.dir.string();
  if (!std::filesystem::exists(st)) throw FileError("-C " + shown + ": no such directory");
  if (!std::filesystem::is_directory(st)) throw FileError("-C " + shown + ": not a directory");
  if (!std::filesystem::exists(ctx.dir / "Input_TAVEX.input", ec))
    throw FileError("-C " + shown + ": the directory holds no control file Input_TAVEX.input");
}

}  // namespace

void run(const RunContext& ctx, Model& model) {
  check_run_directory(ctx);
  if (ctx.options.threads > kMostThreads && ctx.notes)
    std::fprintf(ctx.notes, "tavex: note: --threads %u: at most %u threads are used\n", ctx.options.threads,
                 kMostThreads);
  // A bad --lattice, --point-group, --structure or --cell stops the run before anything is read or written. A
  // twinned particle is fcc: its families take the crystal's point group unless another is named (and refused).
  const bool twinned = !ctx.options.twinned.empty();
  const bool legacy = !twinned || ctx.options.legacy;
  if (twinned) check_twinned_request(ctx.options);
  Options crystal_options = ctx.options;
  if (twinned && crystal_options.point_group.empty()) crystal_options.point_group = "m-3m";
  RunStructure run_structure = settle_run_crystal(crystal_options);
  model.inputs.crystal = run_structure.crystal;
  // Held until the last file of the run, the exports included, is in place.
  const RunLock lock(ctx.dir / "Input_TAVEX.input", "Input_TAVEX.input");
  OverflowNotes notes(ctx.notes);
  FileReleaser releaser;  // outlives every result file: waits at the end for the old contents it still closes
  // Listed once: the results it does not hold are made without asking for each name again.
  NameList listed = list_names(ctx.dir);
  // Hidden temporaries of results that killed runs left: with the lock held no live run owns them.
  const StaleTemporaries stale = remove_stale_temporaries(ctx.dir, listed);
  if (stale.files > 0 && ctx.notes)
    std::fprintf(ctx.notes, "tavex: note: removed %zu hidden temporar%s of killed runs (%llu bytes)\n", stale.files,
                 stale.files == 1 ? "y" : "ies", static_cast<unsigned long long>(stale.bytes));
  const OutputDir dir(ctx.dir, &notes, &releaser, std::move(listed));
  // A twinned run without the legacy one keeps the reading's echo off standard output, unless the reading stops.
  TextBuffer quiet;
  const RunContext shown{ctx.dir, legacy ? ctx.console : quiet, ctx.standard_input, ctx.notes, ctx.options};
  try {
    welcome(shown.console);
    model.inputs.control = read_control_file(dir, shown.console);
    // A format that cannot be written stops the run here, as does an atom option without the filling.
    const Options settled = settle_exports(ctx.options, model.inputs.control);
    check_atom_options(ctx.options, model.inputs.control);
    refuse_inputs_as_outputs(dir, settled, model.inputs.control);
    if (legacy) legacy_steps(shown, dir, settled, model, run_structure);
    if (twinned) {
      twinned_steps(ctx, shown.console, dir, settled, model, legacy);
    } else {
      write_exports(settled, model, resolve_thread_count(ctx.options.threads));
    }
  } catch (const Stop&) {
    if (!legacy) ctx.console.put(quiet.take());
    throw;
  } catch (const InputError&) {
    if (!legacy) ctx.console.put(quiet.take());
    throw;
  }
}

int run_main(const RunContext& ctx, std::FILE* err, Model& model) {
  int status = 0;
  std::string message;
  try {
    run(ctx, model);
  } catch (const Stop& s) {
    status = 1;
    if (s.has_text()) message = "STOP " + s.text();
  } catch (const InputError& e) {
    status = 1;
    message = std::string("STOP ") + e.what();
  } catch (const FileError& e) {
    status = 2;
    message = e.what();
  } catch (const CommandLineError& e) {
    status = 2;
    message = usage_message(e);
  } catch (const UsageError& e) {
    status = 2;
    message = std::string("tavex: ") + e.what();
  } catch (const std::exception& e) {
    status = 3;
    message = std::string("tavex: internal error: ") + e.what();
  }
  try {
    ctx.console.flush();
  } catch (const FileError& e) {
    if (status == 0) {
      status = 2;
      message = e.what();
    }
  }
  if (!message.empty()) {
    std::fputs(message.c_str(), err);
    std::fputc('\n', err);
    std::fflush(err);
  }
  return status;
}

double fill_from_cell(const CrystalLattice& lat, Control& control, TextOut& console) {
  check_filling_lattice(lat, control);
  if (control.do_atomistic == 0) return 0.0;
  control.lattice_constant = lat.a;
  if (control.lattice_kind == 5) {
    free_line(console, "-----> --lattice: a = ", lat.a, " and c = ", lat.c, " from the lattice (lattice_const not used)");
    return lat.c;
  }
  free_line(console, "-----> --lattice: a = ", lat.a, " from the lattice (lattice_const not used)");
  return 0.0;
}

}  // namespace tavex
