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

// The writers, each from the model's polyhedron and exact measures. Each returns the bytes of its file;
// write_exports writes them.
std::string stl_bytes(const Model& m);   // out.solid.stl
std::string obj_text(const Model& m);    // out.solid.obj
std::string mtl_text(const Inputs& inputs);  // out.solid.mtl
std::string vtk_text(const Model& m);    // out.solid.vtk
std::string geo_text(const Model& m);    // out.solid.geo

// A gmsh geometry of planar surfaces: the points, the lines (vertex pairs, first < second, sorted), the surfaces
// (polygons of point indices) and their physical groups, the volumes (each the 1-based numbers of its surfaces,
// negative where it sees a surface from the side its polygon winds clockwise) and theirs; the mesh size at every
// point.
struct GeoGroup {
  std::string name;
  int id = 0;
  std::vector<int> members;  // 1-based surface or volume numbers
};
struct GeoShape {
  std::string title;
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
// neighbour shares), a physical surface per family and "twin boundaries", a physical volume per segment.
std::string twinned_geo_text(const TwinnedParticle& particle);
// The "twinned" member of the JSON summary (a line "  \"twinned\": {...},"; fields: the README).
std::string twinned_json(const TwinnedParticle& particle);
// out.summary.json (the fields: the README). atom_positions: also the atoms' positions, in the input's length
// unit, as the viewer page embeds them. The atoms block carries the sites when m.sites.analysed, and the --atoms
// factor when m.size.target > 0. A solid that is not closed has no volume, shape factors or effective radius
// (null).
// With `twinned` (whose surface m is), its "twinned" member too.
std::string json_text(const Model& m, LengthUnit unit, bool atom_positions = false,
                      const TwinnedParticle* twinned = nullptr);
// out.atoms.xyz into `out` (extended XYZ, lengths in ångström, the rows of the cell file); with m.sites.analysed
// each atom also carries its cn and site (properties cn:I:1, site:S:1). The lines are formatted on up to `threads`
// threads and written in order (the same bytes for any count).
void write_xyz(const Model& m, OutFile& out, const std::string& element, LengthUnit unit, unsigned threads = 1);
// out.atoms.lmp into `out` (LAMMPS data, atom_style atomic, ångström), likewise.
void write_lammps(const Model& m, OutFile& out, const std::string& element, LengthUnit unit, unsigned threads = 1);

// The atoms' bounding box in ångström: the solid's vertices and the atoms, widened by one lattice constant.
struct AtomBox {
  Vec3 lo{}, hi{};
};
AtomBox atom_box(const Model& m, LengthUnit unit);

// Writes every format in options.exports (already resolved against the run, see resolve_exports) into
// options.dir: out.solid.stl, out.solid.obj + out.solid.mtl, out.solid.vtk, out.solid.geo,
// out.summary.json, out.atoms.xyz, out.atoms.lmp, out.view.html (the page embeds the summary and the atoms),
// from the finished model (its sites and --atoms size when the run computed them).
// Throws FileError when a file cannot be written.
// With `twinned` (whose surface `model` is), the gmsh geometry has a volume per segment and the summary (and the page)
// the twinned member.
void write_exports(const Options& options, const Model& model, unsigned threads = 1,
                   const TwinnedParticle* twinned = nullptr);

}  // namespace tavex
