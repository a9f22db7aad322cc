#pragma once
// The plain run: every stage in its fixed order, from the two input files to the model and the result files.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "atomistic/atomistic.hpp"
#include "cli/options.hpp"
#include "model/model.hpp"
#include "textio/out_file.hpp"
#include "textio/output_dir.hpp"
#include "vertices/vertices.hpp"

namespace tavex {

// What a run works with besides its inputs: where its files are, where it prints, where the one interactive
// value comes from, where notes go. The streams belong to the caller.
struct RunContext {
  std::filesystem::path dir = ".";  // the inputs are read and every result is written here
  OutFile& console;                 // the run's standard output
  std::FILE* standard_input = stdin;
  std::FILE* notes = stderr;        // overflow notes (a run's status does not change for them)
  const Options& options;           // what the command line asked for beyond the plain run
};

// The banner on the console.
void welcome(OutFile& console);

// The whole run: banner, stages in their fixed order, Euler check; fills `model` part by part (a stop leaves the
// parts computed so far). Errors: Stop (exit 1), FileError (exit 2), anything else is internal (exit 3).
void run(const RunContext& ctx, Model& model);

// Norms, unit normals, right-hand sides, the tolerances' length scale, the base plane and the copies among the
// planes (a plane with the same direction and letter as an earlier one that is not itself a copy, and a w within
// the inside slack of it: model/tolerances.hpp). With a lattice (--lattice) every normal is the Cartesian unit
// normal of the plane's Miller indices (norm 1, rhs = w); without one the integer indices.
void prepare_planes(Planes& planes, const CrystalLattice* lattice = nullptr);

// Stops the run (Stop, exit 1) when a family's value makes a plane's right-hand side, a meeting point of three
// planes or a value of the inside test too large to be finite; the message names the family's line of the facet
// file. Called before the planes are expanded, so that no result is written.
void refuse_non_finite(const Inputs& inputs);

// Called when the triple search's scratch files would not fit. Names once on `notes` ("tavex: note: <facet_file>, line L: family k repeats planes ...") every family whose
// planes are all copies of earlier ones (planes in family order). notes: nullptr prints nothing.
void note_repeated_families(const Planes& planes, const std::string& facet_file, std::FILE* notes);

// Stops the run (Stop, exit 1) before anything is written when the control file or the facet file is the same
// file (device and inode, after links) as a file the run will write; the message names both. Result names that
// dir.listed() shows free are not asked.
void refuse_inputs_as_outputs(const OutputDir& dir, const Options& options, const Control& control);

// Every triple i < j < k of planes: intersect, test, write temp.vertices-in.dat (inside points) and
// temp.vertices-out.dat (the others), print a progress line per i. Returns the inside records in search order.
// Split by first plane over `threads` (the same bytes for any count). Without `scratch` no file is written
// and the output-sensitive search finds the same records and the same progress lines.
std::vector<VertexRecord> triple_search(const Planes& planes, const OutputDir& dir, OutFile& console,
                                        unsigned threads = 1, bool scratch = true);

// The exports the command line asked for, settled against the control file: `all` expanded to what applies,
// xyz/lammps named with the filling off refused (UsageError), html refused when this build has no viewer page
// (FileError). Called before any file is written, and again when the exports are written.
Options settle_exports(const Options& options, const Control& control);

// --atoms and --sites need the filling: with control.do_atomistic 0 either throws UsageError.
void check_atom_options(const Options& options, const Control& control);

// Whether the run analyses the atom sites (given the filling is on): --sites, --atoms, or an export that
// carries them (json, xyz, html). settled: the options after settle_exports.
bool wants_sites(const Options& settled);

// --atoms: the common factor on every w of inputs.families whose filling holds the atom count closest to
// `target` (ties: the smaller), found by size_by_atom_count on counts of the filling (count_inside: the same
// points and inside test as the filling, no file written). The solid at factor 1 comes from the in-memory
// vertex search; at factor f its vertices are f times those. lattice: the filling's. threads: 0 every core.
// Errors: FileError (exit 2) for a target below 1, above kMaxAtomTarget, or that no size reaches.
SizeByAtoms scale_to_atom_count(const Inputs& inputs, const Lattice& lattice, long long target, unsigned threads);

// The --atoms line after the atom count: the target, the factor (shortest form that reads back), the count.
void print_size(const SizeByAtoms& size, OutFile& console);

// The --sites table: atoms, surface, dispersion, atoms per site kind, facet atoms per family (named as the
// exports name them), interface and perimeter of a supported particle, the non-zero counts per cn.
void print_sites(const Sites& sites, const Inputs& inputs, OutFile& console);

// F - E + V on the console, with the verdict and the closing lines.
void euler_check(const Solid& solid, OutFile& console);

// Runs the program and returns the exit status: 0, 1 (a stop), 2 (a file or number error), 3 (internal).
// Prints a stop text or an error on `err` after flushing the console. `finish`, when given, runs on the
// completed model inside the same error handling (where exporters go).
int run_main(const RunContext& ctx, std::FILE* err, Model& model,
             const std::function<void(const Model&)>& finish = {});

}  // namespace tavex
