#include "exports/exports.hpp"
#include "viewer/viewer.hpp"

namespace tavex {

namespace {

// The command line's file of each format, as "<prefix>.<extension>": a stem replaces the prefix.
struct ExportFile {
  ExportFormat format;
  const char* prefix;
  const char* extension;
};
constexpr ExportFile kExportFiles[] = {
    {ExportFormat::stl, "out.solid", "stl"},   {ExportFormat::obj, "out.solid", "obj"},
    {ExportFormat::vtk, "out.solid", "vtk"},   {ExportFormat::geo, "out.solid", "geo"},
    {ExportFormat::json, "out.summary", "json"}, {ExportFormat::xyz, "out.atoms", "xyz"},
    {ExportFormat::lammps, "out.atoms", "lmp"}, {ExportFormat::html, "out.view", "html"},
};

}  // namespace

std::string export_file_name(ExportFormat format, const std::string& stem) {
  for (const ExportFile& f : kExportFiles) {
    if (f.format == format) return (stem.empty() ? std::string(f.prefix) : stem) + "." + f.extension;
  }
  return {};
}

std::string mtl_file_name(const std::string& stem) { return (stem.empty() ? std::string("out.solid") : stem) + ".mtl"; }

void write_exports(const Options& options, const Model& m, unsigned threads, const std::string& stem) {
  const auto& dir = options.dir;
  for (const ExportFormat f : options.exports) {
    const std::string name = export_file_name(f, stem);
    switch (f) {
      case ExportFormat::stl:
        write_atomically(dir, name, stl_bytes(m));
        break;
      case ExportFormat::obj:
        write_atomically(dir, mtl_file_name(stem), mtl_text(m.inputs));
        write_atomically(dir, name, obj_text(m, mtl_file_name(stem)));
        break;
      case ExportFormat::vtk:
        write_atomically(dir, name, vtk_text(m));
        break;
      case ExportFormat::geo:
        write_atomically(dir, name, geo_text(m));
        break;
      case ExportFormat::json:
        write_atomically(dir, name, json_text(m, options.length_unit));
        break;
      case ExportFormat::xyz:
      case ExportFormat::lammps:
        if (m.atoms.filled) {
          OutFile out = OutFile::open(dir / name);
          (f == ExportFormat::xyz ? write_xyz : write_lammps)(m, out, options.element, options.length_unit, threads);
          out.close();
        }
        break;
      case ExportFormat::html:
        write_view_html(dir, m.inputs.control.title, json_text(m, options.length_unit, /*atom_positions=*/true), name);
        break;
    }
  }
}

}  // namespace tavex
