#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "atomistic/atomistic.hpp"
#include "cli/cli.hpp"
#include "crystal/crystal.hpp"
#include "driver/driver.hpp"
#include "export/export.hpp"
#include "input/input.hpp"
#include "measures/measures.hpp"
#include "parallel/default_thread_count.hpp"
#include "sites/sites.hpp"
#include "symmetry/symmetry.hpp"
#include "textio/errors.hpp"
#include "textio/file_releaser.hpp"
#include "textio/free_format.hpp"
#include "textio/rules.hpp"
#include "textio/safe_files.hpp"
#include "topology/topology.hpp"
#include "vertices/vertices.hpp"

namespace tavex {

using rules::kDashes80;
using rules::kPlus70;
using rules::kStars70;

void welcome(OutFile& o) {
  free_line(o);
  free_line(o, kStars70);
  free_line(o, "                         WELCOME TO");
  free_line(o, "                           TAVEX");
  free_line(o, "             A code for the WULFF CONSTRUCTION in 3D");
  free_line(o);
  free_line(o, "                   Version TAVEX.v02.00");
  free_line(o);
  free_line(o, kStars70);
  free_line(o);
  free_line(o, "Everything is read from the file «Input_TAVEX.input»");
  free_line(o);
}

void run(const RunContext& ctx, Model& model) {
  // A bad --lattice or --point-group stops the run before anything is read or written.
  model.inputs.crystal = settle_crystal(ctx.options.lattice, ctx.options.point_group);
  const CrystalLattice* cell = model.inputs.crystal.lattice ? &*model.inputs.crystal.lattice : nullptr;
  // The count-only search of --atoms runs on the integer-normal vertex search for now.
  if (cell && ctx.options.atoms_target) throw CrystalError("--atoms cannot be combined with --lattice yet");
  const RunLock lock(ctx.dir / "Input_TAVEX.input", "Input_TAVEX.input");
  OverflowNotes notes(ctx.notes);
  FileReleaser releaser;  // outlives every result file: waits at the end for the old contents it still closes
  // Listed once: the results it does not hold are made without asking for each name again.
  const OutputDir dir(ctx.dir, &notes, &releaser, list_names(ctx.dir));
  OutFile& console = ctx.console;
  welcome(console);
  model.inputs.control = read_file_input(dir, console);
  // A format that cannot be written stops the run here, as does an atom option without the filling.
  const Options settled = settle_exports(ctx.options, model.inputs.control);
  check_atom_options(ctx.options, model.inputs.control);
  refuse_inputs_as_outputs(dir, settled, model.inputs.control);
  const double cell_c = cell ? fill_from_cell(*cell, model.inputs.control, console) : 0.0;
  read_input(dir, console, model.inputs);
  refuse_non_finite(model.inputs);
  std::optional<Lattice> lattice;
  if (ctx.options.atoms_target) {
    // The run goes on with the scaled w as if read; the facet file keeps what it holds.
    lattice = filling_lattice(model.inputs.control, console, ctx.standard_input, cell_c);
    model.size = scale_to_atom_count(model.inputs, *lattice, *ctx.options.atoms_target, ctx.options.threads);
    for (Family& f : model.inputs.families) f.w = f.w * model.size.factor;
  }
  model.planes = sistema_multiplicity(model.inputs, dir, console);
  prepare_planes(model.planes, cell);

  // Opened before the search and closed after the edges; never written, so an
  // existing file keeps its content.
  OutFile comsol = dir.open("out.vertici_per_comsol.dat", OutFile::Mode::keep);
  const unsigned threads = resolve_thread_count(ctx.options.threads);
  const bool scratch = !ctx.options.no_scratch;
  std::vector<VertexRecord> records;
  try {
    records = triple_search(model.planes, dir, console, threads, scratch);
  } catch (const Stop&) {
    // Scratch files too large for the disk: repeated families are the usual cause (they grow them as M^3).
    note_repeated_families(model.planes, model.inputs.control.facet_file, ctx.notes);
    throw;
  }
  free_line(console, kDashes80);
  free_line(console);

  Solid& solid = model.solid;
  crea_elenco_vertici(model.planes, records, dir, console, solid);
  determine_edges(model.planes, dir, console, solid);
  comsol.close();

  areas_compute(model.planes, dir, console, solid, scratch, threads);
  solid_by_points(solid, model.inputs.control.edge_segments, dir, console, threads);
  model.measures = volumes_compute(model.inputs, model.planes, solid, dir, console);
  aspect_ratio(model.planes, solid, dir, console, model.measures);
  model.atoms = atomistic(model.inputs.control, model.planes, solid, dir, console, ctx.standard_input,
                          lattice ? &*lattice : nullptr, cell_c, threads, scratch);
  if (model.atoms.filled && wants_sites(settled)) {
    model.sites = atom_sites(model.atoms, model.planes, solid, static_cast<int>(model.inputs.families.size()),
                             resolve_thread_count(ctx.options.threads));
    model.sites.analysed = true;
  }
  if (ctx.options.atoms_target) {
    // The count-only pass shares the filling's loop and test, but sees the box of the vertices before their
    // rounding to 5 decimals: a lattice point within that rounding of the box's edge may be tried by one only.
    // The count reported is the filling's.
    const long long filled = static_cast<long long>(model.atoms.positions.size());
    if (model.size.count != filled && ctx.notes) {
      std::fprintf(ctx.notes, "tavex: note: --atoms: the search counted %lld atoms at this factor, the filling %lld\n",
                   model.size.count, filled);
    }
    model.size.count = filled;
    print_size(model.size, console);
  }
  if (ctx.options.sites) print_sites(model.sites, model.inputs, console);
  euler_check(solid, console);
}

void euler_check(const Solid& solid, OutFile& o) {
  const long long F = solid.facet_count;
  const long long E = static_cast<long long>(solid.edges.size());
  const long long V = static_cast<long long>(solid.vertices.size());
  const long long X = F - E + V;
  free_line(o);
  free_line(o, "============================================================================================= ");
  free_line(o, "======= CHECK EULER ========:");
  free_line(o, "Simply Connected Polyhedron (Convex) :: #Facets - #Edges + #Vertices = 2");
  free_line(o, "HERE:");
  free_line(o, F, " - ", E, " + ", V, "  == ", X);
  free_line(o);
  if (X == 2) {
    free_line(o, "EULER WINS: The strength of Pure MATH !!");
    free_line(o, "Your solid MAY be a closed convex one !!! (BUT check it graphically with out.plot-gnuplot.plt !!)");
  } else {
    free_line(o, "***** ATTENTION ***** ");
    free_line(o, "¡¡¡¿¿¿¿ EHHHH  ??" "?!! Is your solid closed ??? CHECK IT !!!!!!");
  }
  free_line(o);
  free_line(o, kPlus70);
  free_line(o, kPlus70);
  free_line(o, "NORMAL END of the code");
  free_line(o, "THE END");
  free_line(o);
}

int run_main(const RunContext& ctx, std::FILE* err, Model& model, const std::function<void(const Model&)>& finish) {
  int status = 0;
  std::string message;
  try {
    run(ctx, model);
    if (finish) finish(model);
  } catch (const Stop& s) {
    status = 1;
    if (s.has_text()) message = "STOP " + s.text();
  } catch (const FileError& e) {
    status = 2;
    message = e.what();
  } catch (const UsageError& e) {
    status = 2;
    message = usage_message(e);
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

}  // namespace tavex
