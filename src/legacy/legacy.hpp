#pragma once
// The legacy run's files and console: the readers of its two input files, the writers of its result files and
// of its console dialogue, all from the engine's results. None of these computes geometry.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "io/free_reader.hpp"
#include "io/text_out.hpp"
#include "io/output_dir.hpp"
#include "tavex/model.hpp"
#include "tavex/search.hpp"

namespace tavex {

// The facet file name is read into this many characters, blank-padded (longer names are cut), and echoed padded.
inline constexpr size_t kNameLength = 50;

// The name blank-padded to kNameLength characters (longer names unchanged), as the messages print it.
std::string padded_name(const std::string& name);

// Reads dir/Input_TAVEX.input: the title (line 1, kept as written), the facet file name (line 2) and the seven
// control values; echoes them on `console` and checks the modulus mode.
// Errors: FileError (exit 2) on a missing file or a bad number; Stop (exit 1) on a mode other than 0 or 1, or a
// factor_modulus not above 0 in mode 1.
Control read_control_file(const OutputDir& dir, TextOut& console);

// The family lines of a facet file, read one family at a time in the free format (a line with too few fields goes
// on into the next). A family whose read went on into a line that begins with a type letter (S or B) probably lost
// a field and swallowed the next family: each such family is kept (the legacy reading) and named, and an error
// after it names it first.
class FamilyLines {
 public:
  explicit FamilyLines(FreeReader& reader);
  // The next family's eight fields (family: its 1-based number). Errors: FileError on a field that cannot be read,
  // a '/' before the eighth field or an index above 32767 in magnitude.
  FamilyInput next(int family);
  // "tavex: note: <file>, line L: family k has n of its 8 fields; its read went on into line L', which looks like a
  // family of its own", one line on `notes` (nullptr: none) for each such family.
  void note_run_ons(std::FILE* notes) const;

 private:
  FamilyInput read(int family);
  FreeReader& r_;
  int run_on_line_ = 0;
  std::vector<std::string> run_ons_;
};

// The families of the facet family file at `path` (named `display` in messages) as written: the count line, then
// that many families read by FamilyLines (notes on `notes`). Errors: FileError as FamilyLines and a bad count.
std::vector<FamilyInput> read_families(const std::filesystem::path& path, const std::string& display,
                                       std::FILE* notes);

// Reads the facet family file named by inputs.control (in dir) into inputs.families, each family settled and
// classified by the engine (settle_family, classify_family), with the legacy notes and error lines on `console`
// and the families that ran on into a family's line named on `notes` (FamilyLines).
// Families whose values give no finite planes stop the run (check_families_finite); else in mode 1 the facet file
// is then replaced (atomically) by the families with their new w.
// Errors: FileError (exit 2) on a blank name, a missing file or a bad field; Stop (exit 1) on bad content (the
// engine's InputError, answered with the legacy lines).
void read_facet_file(const OutputDir& dir, TextOut& console, Inputs& inputs, std::FILE* notes = nullptr);

// The legacy answer to an engine InputError: its lines on `console`, then the Stop it ends the run with (a text
// for standard error, or none).
[[noreturn]] void stop_on(const InputError& e, TextOut& console);

// out.normals-multiplicity.txt and its console lines.
void write_plane_file(const Planes& planes, const OutputDir& dir, TextOut& console);

// The triple search with its scratch files: every triple's meeting point to temp.vertices-in.dat (inside) or
// temp.vertices-out.dat, a progress line per first plane on `console` (flushed on a terminal); returns the inside
// records in search order. Pieces are searched and formatted on up to `threads` threads and written in order.
// Stops (exit 1) before the files are made when they would not fit the free space.
std::vector<VertexRecord> search_with_scratch_files(const Planes& planes, const OutputDir& dir, TextOut& console,
                                                    unsigned threads);

// The progress lines of a search that wrote no scratch files (their counts from `search`).
void print_search_progress(const InsideSearch& search, TextOut& console);

// out.vertices.dat, out.distance-vertices-B.dat, out.plot-gnuplot.plt and their console lines.
void write_vertex_files(const Planes& planes, const Polyhedron& p, const LegacyMeasures& m, const OutputDir& dir,
                        TextOut& console);

// out.gnuplot.xyz, out.edges_length.dat, out.bound-vertices.dat and their console lines.
void write_edge_files(const Planes& planes, const Polyhedron& p, const LegacyMeasures& m, const OutputDir& dir,
                      TextOut& console);

// out.AREAS.dat, out.coordinates-baricenter-facets.xyz, out.gnuplot-triangulation-facets.xyz,
// out.colored-surfaces.xyz, and with `scratch` temp.valore.txt and temp.areas.vertexrandom; their console lines.
// Runs of planes formatted on up to `threads` threads and written in order.
void write_facet_files(const Planes& planes, const Polyhedron& p, const LegacyMeasures& m, const OutputDir& dir,
                       TextOut& console, bool scratch, unsigned threads);

// out.solid_by_points.xyz (the printed vertices, the segments - 1 interior points of every edge, the barycentres
// of the facets) and its copy ordinato.txt; their console lines. Stops (exit 1) when they would not fit.
void write_cloud_files(const Polyhedron& p, const LegacyMeasures& m, int segments, const OutputDir& dir,
                       TextOut& console, unsigned threads);

// out.volume.dat, out.beta_facets.dat, out.groups.dat, out.beta_groups.dat, out.AR.dat and their console lines.
void write_measure_files(const Inputs& inputs, const Planes& planes, const LegacyMeasures& m, const OutputDir& dir,
                         TextOut& console);

// Stops (exit 1) before the filling's files when the cells cannot be counted or, with `scratch`, the points tried
// would not fit temp.all-atoms.xyz.
void check_atom_room(const CellRanges& ranges, size_t basis_atoms, const OutputDir& dir, bool scratch);

// temp.all-atoms.xyz (every lattice point of `ranges`, the filling's scratch file) written on `threads` threads of
// its own while the caller goes on (the points tried do not depend on the filling's verdicts); with threads 0,
// on the caller alone before the constructor returns. finish() waits for it and rethrows its error; the destructor waits
// too.
class TriedPointsFile {
 public:
  TriedPointsFile(const FillingLattice& lattice, const CellRanges& ranges, const OutputDir& dir, unsigned threads);
  ~TriedPointsFile();
  TriedPointsFile(const TriedPointsFile&) = delete;
  TriedPointsFile& operator=(const TriedPointsFile&) = delete;
  void finish();

 private:
  std::thread thread_;
  std::exception_ptr error_;
};

// The filling and its files: the cells that can reach the solid, the room check, then the engine's filling while
// temp.all-atoms.xyz is written beside it (with `scratch`; about half the threads list the points tried), then
// write_atom_files. Returns the atoms.
Atoms fill_with_files(const Planes& planes, const Polyhedron& p, const FillingLattice& lattice, int sort,
                      const OutputDir& dir, TextOut& console, unsigned threads, bool scratch);

// The rest of the filling's files: out.atomistic-inside-gnuplot.xyz, out.atomistic-plot.plt, out.atomistic-cell.cls
// (rows by falling z when atoms.order says so; sort: the control's l_sort_atomistic), and their console lines.
void write_atom_files(const Atoms& atoms, int sort, const OutputDir& dir, TextOut& console, unsigned threads);
// out.atomistic-cell.cls alone (rows by falling z when atoms.order says so), its pieces formatted on `threads`.
void write_cell_file(const Atoms& atoms, const OutputDir& dir, unsigned threads);

// The legacy files of the solid, from the model's planes, polyhedron and legacy measures: the vertex, edge, facet
// (with `scratch`, temp.valore.txt and temp.areas.vertexrandom), point-cloud and measure files, with their console
// lines, in the legacy run's order.
void write_solid_files(const Model& m, const OutputDir& dir, TextOut& console, bool scratch, unsigned threads);

// The banner.
void welcome(TextOut& console);
// F - E + V with the verdict, then the closing lines.
void euler_check(const Polyhedron& p, TextOut& console);
// The --sites table; with several species a row per species, named by `symbols` (species k + 1 without).
void print_sites(const Sites& sites, const Inputs& inputs, TextOut& console,
                 const std::vector<std::string>& symbols = {});
// The --atoms line after the atom count; for a diameter or a volume, the size reached (and the atom count when
// `filled`).
void print_size(const SizeByAtoms& size, TextOut& console, bool filled = true);
// Names once on `notes` every family whose planes are all copies of earlier ones ("tavex: note: <facet_file>,
// line L: family k repeats planes ..."). notes: nullptr prints nothing.
void note_repeated_families(const Planes& planes, const std::string& facet_file, std::FILE* notes);

}  // namespace tavex
