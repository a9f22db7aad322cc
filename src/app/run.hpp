#pragma once
// The legacy run of the command line: the engine's steps in their fixed order, each followed by its result files
// and console lines, then the exports asked for.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "io/text_out.hpp"
#include "io/output_dir.hpp"
#include "tavex/model.hpp"
#include "tavex/structures.hpp"
#include "tavex/twinned.hpp"

namespace tavex {

// What a run works with besides its inputs: where its files are, where it prints, where the one interactive
// value comes from, where notes go. The streams belong to the caller.
struct RunContext {
  std::filesystem::path dir = ".";  // the inputs are read and every result is written here
  TextOut& console;                 // the run's standard output
  std::FILE* standard_input = stdin;
  std::FILE* notes = stderr;        // overflow notes (a run's status does not change for them)
  const Options& options;           // what the command line asked for beyond the plain run
};

// The whole run: banner, steps in their fixed order, Euler check, then the exports; fills `model` part by part (a
// stop leaves the parts computed so far). The run lock on the control file is held until the last file is in
// place. Errors: Stop or InputError (exit 1), FileError or UsageError (exit 2), anything else is internal (exit 3).
void run(const RunContext& ctx, Model& model);

// Runs the program and returns the exit status: 0, 1 (a stop), 2 (a file, number or usage error), 3 (internal).
// Prints a stop text or an error on `err` after flushing the console.
int run_main(const RunContext& ctx, std::FILE* err, Model& model);

// The exports the command line asked for, settled against the control file: `all` expanded to what applies,
// xyz/lammps named with the filling off refused (CommandLineError), html refused when this build has no viewer
// page (FileError). Called before any file is written.
Options settle_exports(const Options& options, const Control& control);

// --atoms and --sites need the filling: with control.do_atomistic 0 either throws CommandLineError.
void check_atom_options(const Options& options, const Control& control);

// Whether the run analyses the atom sites (given the filling is on): --sites, --atoms, or an export that carries
// them (json, xyz, html). settled: the options after settle_exports.
bool wants_sites(const Options& settled);

// The files the exports of options.exports write, in format order.
std::vector<std::string> export_files(const Options& options);

// Stops the run (Stop, exit 1) before anything is written when the control file or the facet file is the same
// file (device and inode, after links) as a file the run will write; the message names both. Result names that
// dir.listed() shows free are not asked.
void refuse_inputs_as_outputs(const OutputDir& dir, const Options& options, const Control& control);

// The crystal of a run and its filling structure (--structure, --cell), settled before anything is read or
// written: the cell file read (relative to the working directory of the call, in ångström, converted to the
// run's length unit) and parsed, a built-in on the cell of --lattice. A built-in without --lattice takes its cell
// from the control file's lattice_const: `deferred` until settle_structure_cell. Errors: FileError for a cell
// file that cannot be read or parsed (exit 2), CrystalError/UsageError/CommandLineError for a structure, cell or
// element list that does not fit.
// The text of the --cell file (at most 64 MiB). Errors: FileError naming it.
std::string read_cell_file(const std::filesystem::path& path);

struct RunStructure {
  Crystal crystal;
  std::optional<Structure> structure;
  bool deferred = false;
};
RunStructure settle_run_crystal(const Options& options);

// Once the control file is read: a deferred built-in's cell from lattice_const (the crystal's lattice when it is
// not cubic), the check that a structure of several species has its symbols, the structure's a as lattice_const,
// and with the filling on a note on `console` naming the cell used.
void settle_structure_cell(RunStructure& run_structure, const Options& options, Model& model, TextOut& console);

// The filling on the cell of --lattice: refuses a kind that does not fit the cell (kinds 1-4 a cubic cell, kind 5
// a hexagonal one), then with the filling on sets lattice_const to the cell's a with a note on `console`.
// Returns the cell's c for kind 5 (nothing is read then), else 0.
double fill_from_cell(const CrystalLattice& lat, Control& control, TextOut& console);

// The twinned run (--twinned) once the control file is read: the facet file (unless the legacy run read it:
// legacy_ran), the particle (build_twinned), the exports of `settled` (the twinned surface and its summary) and
// a summary on `console`; model becomes the particle's surface model. reading: where the reading's echo goes.
// Errors: as run.
void twinned_steps(const RunContext& ctx, TextOut& reading, const OutputDir& dir, const Options& settled,
                   Model& model, bool legacy_ran);

// A twinned particle asked for by `options` (--twinned) refused before anything is read or written, as both the
// run and `tavex shape` refuse it: a crystal that is not the fcc one (check_twinned_crystal on --lattice and
// --point-group: CrystalError), an export unit other than the input's length unit (UsageError).
void check_twinned_request(const Options& options);

// The twinned construction --twinned, --twin-energy and --strain-energy ask for. Error: UsageError for another kind.
TwinnedSpec twinned_spec(const Options& options);

// A twinned particle's summary lines, without their labels, shared by the run's summary and `tavex shape`'s.
struct TwinnedLines {
  std::string particle;    // "a decahedron of 5 segments joined on their twin planes, twin energy G"
  std::string boundaries;  // "5, area A": their count and area
  std::string energy;      // "surface S + twin T [+ strain W V] = total"
  std::string per_v23;     // the (surface + twin) energy per V^(2/3) beside the single crystal's
  std::string verdict;     // with --strain-energy: both totals at this volume and the one favoured; "" without
};
TwinnedLines twinned_lines(const TwinnedParticle& particle);

}  // namespace tavex
