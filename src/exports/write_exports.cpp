#include <optional>

#include "exports/exports.hpp"
#include "io/result_file.hpp"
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

void write_exports(const Options& options, const Model& model, unsigned threads, const std::string& stem,
                   const TwinnedParticle* twinned) {
  const auto& dir = options.dir;
  const LengthUnit unit = options.export_unit;
  std::optional<Model> converted;
  if (unit != options.length_unit) converted = in_export_unit(model, options.length_unit, unit);
  const Model& m = converted ? *converted : model;
  bool atoms_written = false;
  for (const ExportFormat f : options.exports) {
    const std::string name = export_file_name(f, stem);
    switch (f) {
      case ExportFormat::stl:
        write_atomically(dir, name, stl_bytes(m, unit));
        break;
      case ExportFormat::obj:
        write_atomically(dir, mtl_file_name(stem), mtl_text(m.inputs));
        write_atomically(dir, name, obj_text(m, unit, mtl_file_name(stem)));
        break;
      case ExportFormat::vtk:
        write_atomically(dir, name, vtk_text(m, unit));
        break;
      case ExportFormat::geo:
        write_atomically(dir, name, twinned ? twinned_geo_text(*twinned, unit) : geo_text(m, unit));
        break;
      case ExportFormat::json:
        write_atomically(dir, name, json_text(m, unit, options.length_unit, false, false, twinned));
        break;
      case ExportFormat::xyz:
      case ExportFormat::lammps:
        // Both atom files from one pass over the atoms, at the first of the two.
        if (m.atoms.filled && !atoms_written) {
          atoms_written = true;
          std::optional<ResultFile> xyz, lammps;
          if (options.exports.count(ExportFormat::xyz)) xyz.emplace(ResultFile::open(dir / export_file_name(ExportFormat::xyz, stem)));
          if (options.exports.count(ExportFormat::lammps)) lammps.emplace(ResultFile::open(dir / export_file_name(ExportFormat::lammps, stem)));
          write_atom_exports(m, xyz ? &*xyz : nullptr, lammps ? &*lammps : nullptr, options.element, unit, threads);
          if (xyz) xyz->close();
          if (lammps) lammps->close();
        }
        break;
      case ExportFormat::html:
        // The page's text is UTF-8 without control characters; its data keep the title exactly.
        write_view_html(dir, utf8_title(m.inputs.control.title),
                        json_text(m, unit, options.length_unit, /*atom_positions=*/true, false, twinned), name);
        break;
    }
  }
}

}  // namespace tavex
