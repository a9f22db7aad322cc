#pragma once
// The legacy run's files and console: the readers of its two input files, the writers of its result files and
// of its console dialogue, all from the engine's results. None of these computes geometry.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "io/out_file.hpp"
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
Control read_control_file(const OutputDir& dir, OutFile& console);

// Reads the facet family file named by inputs.control (in dir) into inputs.families, each family settled and
// classified by the engine (settle_family, classify_family), with the legacy notes and error lines on `console`.
// Families whose values give no finite planes stop the run (check_families_finite); else in mode 1 the facet file
// is then replaced (atomically) by the families with their new w.
// Errors: FileError (exit 2) on a blank name, a missing file or a bad field; Stop (exit 1) on bad content (the
// engine's InputError, answered with the legacy lines).
void read_facet_file(const OutputDir& dir, OutFile& console, Inputs& inputs);

// The families of the facet file at `path` (named `display` in messages) as written, unchecked: the count on line 1,
// then one family a line, read as read_facet_file reads them. For callers that settle them themselves.
// Errors: FileError on a missing file or a bad field.
std::vector<FamilyInput> read_family_lines(const std::filesystem::path& path, const std::string& display);

// The legacy answer to an engine InputError: its lines on `console`, then the Stop it ends the run with (a text
// for standard error, or none).
[[noreturn]] void stop_on(const InputError& e, OutFile& console);

// out.normals-multiplicity.txt and its console lines.
void write_plane_file(const Planes& planes, const OutputDir& dir, OutFile& console);

// The triple search with its scratch files: every triple's meeting point to temp.vertices-in.dat (inside) or
// temp.vertices-out.dat, a progress line per first plane on `console` (flushed on a terminal); returns the inside
// records in search order. Pieces are searched and formatted on up to `threads` threads and written in order.
// Stops (exit 1) before the files are made when they would not fit the free space.
std::vector<VertexRecord> search_with_scratch_files(const Planes& planes, const OutputDir& dir, OutFile& console,
                                                    unsigned threads);

// The progress lines of a search that wrote no scratch files (their counts from `search`).
void print_search_progress(const InsideSearch& search, OutFile& console);

// out.vertices.dat, out.distance-vertices-B.dat, out.plot-gnuplot.plt and their console lines.
void write_vertex_files(const Planes& planes, const Polyhedron& p, const LegacyMeasures& m, const OutputDir& dir,
                        OutFile& console);

// out.gnuplot.xyz, out.edges_length.dat, out.bound-vertices.dat and their console lines.
void write_edge_files(const Planes& planes, const Polyhedron& p, const LegacyMeasures& m, const OutputDir& dir,
                      OutFile& console);

// out.AREAS.dat, out.coordinates-baricenter-facets.xyz, out.gnuplot-triangulation-facets.xyz,
// out.colored-surfaces.xyz, and with `scratch` temp.valore.txt and temp.areas.vertexrandom; their console lines.
// Runs of planes formatted on up to `threads` threads and written in order.
void write_facet_files(const Planes& planes, const Polyhedron& p, const LegacyMeasures& m, const OutputDir& dir,
                       OutFile& console, bool scratch, unsigned threads);

// out.solid_by_points.xyz (the printed vertices, the segments - 1 interior points of every edge, the barycentres
// of the facets) and its copy ordinato.txt; their console lines. Stops (exit 1) when they would not fit.
void write_cloud_files(const Polyhedron& p, const LegacyMeasures& m, int segments, const OutputDir& dir,
                       OutFile& console, unsigned threads);

// out.volume.dat, out.beta_facets.dat, out.groups.dat, out.beta_groups.dat, out.AR.dat and their console lines.
void write_measure_files(const Inputs& inputs, const Planes& planes, const LegacyMeasures& m, const OutputDir& dir,
                         OutFile& console);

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

// The rest of the filling's files: out.atomistic-inside-gnuplot.xyz, out.atomistic-plot.plt, out.atomistic-cell.cls
// (rows by falling z when atoms.order says so; sort: the control's l_sort_atomistic), and their console lines.
void write_atom_files(const Atoms& atoms, int sort, const OutputDir& dir, OutFile& console, unsigned threads);

// The banner.
void welcome(OutFile& console);
// F - E + V with the verdict and the closing lines.
void euler_check(const Polyhedron& p, OutFile& console);
// The --sites table.
void print_sites(const Sites& sites, const Inputs& inputs, OutFile& console);
// The --atoms line after the atom count.
void print_size(const SizeByAtoms& size, OutFile& console);
// Names once on `notes` every family whose planes are all copies of earlier ones ("tavex: note: <facet_file>,
// line L: family k repeats planes ..."). notes: nullptr prints nothing.
void note_repeated_families(const Planes& planes, const std::string& facet_file, std::FILE* notes);

}  // namespace tavex
