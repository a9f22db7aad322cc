#pragma once
// The export formats, each written from the one polyhedron and its exact measures (Model::poly, Model::exact).
// Every writer returns its file's bytes; write_exports puts them in place atomically and throws FileError when it
// cannot.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "tavex/atoms.hpp"
#include "tavex/inputs.hpp"
#include "tavex/model.hpp"
#include "io/free_format.hpp"
#include "tavex/sites.hpp"
#include "tavex/planes.hpp"
#include "tavex/twinned.hpp"

namespace tavex {

// Writes `bytes` to dir/name: a temporary file in dir, flushed and renamed over the target.
// Throws FileError naming the file when it cannot.
void write_atomically(const std::filesystem::path& dir, const std::string& name, const std::string& bytes);

// Length of the valid UTF-8 sequence starting at s[i] (overlong forms, surrogates and code points above
// U+10FFFF are not valid), 0 when there is none.
size_t utf8_length(const std::string& s, size_t i);

// The title for a header that only ASCII readers take (OBJ, VTK, gmsh, STL, LAMMPS): every character outside
// ASCII becomes '?', every control character a blank.
std::string ascii_title(const std::string& title);
// The title as valid UTF-8 without control characters (extended XYZ): a byte that is not part of a UTF-8
// sequence is read as Latin-1, a control character becomes a blank.
std::string utf8_title(const std::string& title);

// `text` as a JSON string literal, quotes included: '"', '\\' and control characters escaped, valid UTF-8
// kept, a byte that is not part of valid UTF-8 taken as Latin-1.
std::string json_string(const std::string& text);
// JSON text without the blanks and newlines of its layout (those inside strings kept): the batch mode's one line.
std::string json_one_line(const std::string& json);

// Every export of a run shares one length unit (--export-unit): the model with its lengths converted from the
// input's unit `from` to `to` (vertices, w, areas, volume, barycentres, heights, the cell, the atoms). The
// legacy measures and printed vertices are left out (empty): they are the legacy files', in the input's unit.
Model in_export_unit(const Model& m, LengthUnit from, LengthUnit to);
// A length x in `from`, in `to`.
double length_in_unit(double x, LengthUnit from, LengthUnit to);
// A gmsh geometry of planar surfaces: the points, the lines (vertex pairs, first < second, sorted), the surfaces
// (polygons of point indices) and their physical groups, the volumes (each the 1-based numbers of its surfaces,
// negative where it sees a surface from the side its polygon winds clockwise) and theirs; the mesh size at every
// point; the unit of its lengths (said in a comment).
struct GeoGroup {
  std::string name;
  int id = 0;
  std::vector<int> members;  // 1-based surface or volume numbers
};
struct GeoShape {
  std::string title;
  LengthUnit unit = LengthUnit::angstrom;
  std::vector<Vec3> points;
  std::vector<std::array<int, 2>> lines;
  std::vector<std::vector<int>> surfaces;
  std::vector<GeoGroup> surface_groups;
  std::vector<std::vector<int>> volumes;  // none: the surfaces close no solid (a comment says so)
  std::vector<GeoGroup> volume_groups;
  double mesh_size = 0.0;
};
std::string geo_text(const GeoShape& shape);
// The twinned particle's gmsh geometry: one volume per segment (its outer faces and its twin boundaries, which its
// neighbour shares), a physical surface per family and "twin boundaries", a physical volume per segment; its lengths
// in `unit`, the particle's own.
std::string twinned_geo_text(const TwinnedParticle& particle, LengthUnit unit);
// The "twinned" member of the JSON summary (a line "  \"twinned\": {...},"; fields: docs/exports.md).
std::string twinned_json(const TwinnedParticle& particle);

// The writers, each from the model's polyhedron and exact measures, its lengths in `unit` (the export unit, which
// each header states where the format has one). Each returns the bytes of its file; write_exports writes them.
std::string stl_bytes(const Model& m, LengthUnit unit);   // out.solid.stl
// out.solid.obj; its material library is named mtl_name (the batch mode names the files of a record by its id).
std::string obj_text(const Model& m, LengthUnit unit, const std::string& mtl_name = "out.solid.mtl");
std::string mtl_text(const Inputs& inputs);               // out.solid.mtl
std::string vtk_text(const Model& m, LengthUnit unit);    // out.solid.vtk
std::string geo_text(const Model& m, LengthUnit unit);    // out.solid.geo
// out.summary.json (the fields: the README), its lengths in `unit`; input_unit: the unit of the run's input and
// legacy files. atom_positions: also the atoms' positions, as the viewer page embeds them. The atoms block carries
// the sites when m.sites.analysed, and the --atoms factor when m.size.target > 0. A solid that is not closed has no
// volume, shape factors or effective radius (null). one_line: the same text without the blanks and newlines of its
// layout (the batch mode's records). With `twinned` (whose surface m is), its "twinned" member too.
std::string json_text(const Model& m, LengthUnit unit, LengthUnit input_unit, bool atom_positions = false,
                      bool one_line = false, const TwinnedParticle* twinned = nullptr);

// out.atoms.xyz into `xyz` (extended XYZ, the rows of the cell file, in the frame of atom_box: its size the Lattice,
// pbc="F F F", its offset stated; with m.sites.analysed each atom also carries its cn and site, properties
// cn:I:1, site:S:1) and out.atoms.lmp into `lammps` (LAMMPS data, atom_style atomic, one atom type: its mass with the
// element in a comment; line 1 names the LAMMPS units style of `unit`: metal, nano or electron, the mass in its
// unit; the box and the positions of atom_box), either of them null when not asked for: one pass over the atoms for
// both. The lines are formatted on up to `threads` threads and written in order (the same bytes for any count).
void write_atom_exports(const Model& m, TextOut* xyz, TextOut* lammps, const std::string& element, LengthUnit unit,
                        unsigned threads = 1);

// The frame of the atom files: a box from the origin that holds the solid's vertices and the atoms with a margin of
// one lattice constant (at least 1 angstrom), every position shifted by `offset` into it (whole numbers of the
// model's unit `unit`). ASE, OVITO and LAMMPS then see every atom inside the box as the file gives it (a box that
// holds the particle in the frame of the meshes cannot start at the origin when the origin, the Wulff point, lies
// inside the particle).
struct AtomBox {
  Vec3 offset{}, size{};
};
AtomBox atom_box(const Model& m, LengthUnit unit);

// The file of a format: with no stem the command line's name (out.solid.stl, out.solid.obj, out.solid.vtk,
// out.solid.geo, out.summary.json, out.atoms.xyz, out.atoms.lmp, out.view.html), else <stem> and that name's
// extension (the batch mode's <id>.stl, ..., <id>.json, <id>.lmp, <id>.html).
std::string export_file_name(ExportFormat format, const std::string& stem = {});
// The material file beside the OBJ file: out.solid.mtl, or <stem>.mtl.
std::string mtl_file_name(const std::string& stem = {});

// Writes every format in options.exports (already resolved against the run, see resolve_exports) into
// options.dir under the names of export_file_name(format, stem) (the OBJ with its material file; the page embeds
// the summary and the atoms), from the finished model (its sites and --atoms size when the run computed them), every
// length in options.export_unit (the model's are in options.length_unit). With `twinned` (whose surface `model` is;
// the caller sees to options.export_unit being options.length_unit: its lengths are not converted), the gmsh geometry has a volume per segment and the summary (and the page)
// the twinned member. Throws FileError when a file cannot be written.
void write_exports(const Options& options, const Model& model, unsigned threads = 1, const std::string& stem = {},
                   const TwinnedParticle* twinned = nullptr);

}  // namespace tavex
