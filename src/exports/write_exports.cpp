#include "exports/exports.hpp"
#include "viewer/viewer.hpp"

namespace tavex {

void write_exports(const Options& options, const Model& model, unsigned threads) {
  const auto& dir = options.dir;
  const LengthUnit unit = options.export_unit;
  std::optional<Model> converted;
  if (unit != options.length_unit) converted = in_export_unit(model, options.length_unit, unit);
  const Model& m = converted ? *converted : model;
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
        if (m.atoms.filled) {
          OutFile out = OutFile::open(dir / "out.atoms.xyz");
          write_xyz(m, out, options.element, unit, threads);
          out.close();
        }
        break;
      case ExportFormat::lammps:
        if (m.atoms.filled) {
          OutFile out = OutFile::open(dir / "out.atoms.lmp");
          write_lammps(m, out, options.element, unit, threads);
          out.close();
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
