#include "exports/exports.hpp"
#include "viewer/viewer.hpp"

namespace tavex {

void write_exports(const Options& options, const Model& m) {
  const auto& dir = options.dir;
  for (const ExportFormat f : options.exports) {
    switch (f) {
      case ExportFormat::stl:
        write_atomically(dir, "out.solid.stl", stl_bytes(m));
        break;
      case ExportFormat::obj:
        write_atomically(dir, "out.solid.mtl", mtl_text(m.inputs));
        write_atomically(dir, "out.solid.obj", obj_text(m));
        break;
      case ExportFormat::vtk:
        write_atomically(dir, "out.solid.vtk", vtk_text(m));
        break;
      case ExportFormat::geo:
        write_atomically(dir, "out.solid.geo", geo_text(m));
        break;
      case ExportFormat::json:
        write_atomically(dir, "out.summary.json", json_text(m, options.length_unit));
        break;
      case ExportFormat::xyz:
        if (m.atoms.filled) write_atomically(dir, "out.atoms.xyz", xyz_text(m, options.element, options.length_unit));
        break;
      case ExportFormat::lammps:
        if (m.atoms.filled)
          write_atomically(dir, "out.atoms.lmp", lammps_text(m, options.element, options.length_unit));
        break;
      case ExportFormat::html:
        write_view_html(dir, m.inputs.control.title, json_text(m, options.length_unit, /*atom_positions=*/true));
        break;
    }
  }
}

}  // namespace tavex
