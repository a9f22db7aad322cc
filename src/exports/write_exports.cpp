#include <optional>

#include "exports/exports.hpp"
#include "io/result_file.hpp"
#include "viewer/viewer.hpp"

namespace tavex {

void write_exports(const Options& options, const Model& model, unsigned threads) {
  const auto& dir = options.dir;
  const LengthUnit unit = options.export_unit;
  std::optional<Model> converted;
  if (unit != options.length_unit) converted = in_export_unit(model, options.length_unit, unit);
  const Model& m = converted ? *converted : model;
  bool atoms_written = false;
  for (const ExportFormat f : options.exports) {
    switch (f) {
      case ExportFormat::stl:
        write_atomically(dir, "out.solid.stl", stl_bytes(m, unit));
        break;
      case ExportFormat::obj:
        write_atomically(dir, "out.solid.mtl", mtl_text(m.inputs));
        write_atomically(dir, "out.solid.obj", obj_text(m, unit));
        break;
      case ExportFormat::vtk:
        write_atomically(dir, "out.solid.vtk", vtk_text(m, unit));
        break;
      case ExportFormat::geo:
        write_atomically(dir, "out.solid.geo", geo_text(m, unit));
        break;
      case ExportFormat::json:
        write_atomically(dir, "out.summary.json", json_text(m, unit, options.length_unit));
        break;
      case ExportFormat::xyz:
      case ExportFormat::lammps:
        // Both atom files from one pass over the atoms, at the first of the two.
        if (m.atoms.filled && !atoms_written) {
          atoms_written = true;
          std::optional<ResultFile> xyz, lammps;
          if (options.exports.count(ExportFormat::xyz)) xyz.emplace(ResultFile::open(dir / "out.atoms.xyz"));
          if (options.exports.count(ExportFormat::lammps)) lammps.emplace(ResultFile::open(dir / "out.atoms.lmp"));
          write_atom_exports(m, xyz ? &*xyz : nullptr, lammps ? &*lammps : nullptr, options.element, unit, threads);
          if (xyz) xyz->close();
          if (lammps) lammps->close();
        }
        break;
      case ExportFormat::html:
        // The page's text is UTF-8 without control characters; its data keep the title exactly.
        write_view_html(dir, utf8_title(m.inputs.control.title),
                        json_text(m, unit, options.length_unit, /*atom_positions=*/true));
        break;
    }
  }
}

}  // namespace tavex
