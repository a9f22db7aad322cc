/*
 * Writes the requested export files into the run's directory. The exact solid is built once and
 * shared by all formats; each format's text is built whole in memory before it is handed on for
 * writing.
 */
#include "exporters/exporters.hpp"
#include "viewer/viewer.hpp"

namespace tavex {

void write_exports(const Options& options, const Model& model) {
  const Inputs& inputs = model.inputs;
  const Planes& planes = model.planes;
  const Atoms& atoms = model.atoms;
  // Leaves before exact_solid, so a run without exports does not pay for it.
  if (options.exports.empty()) return;
  const ExactSolid s = exact_solid(inputs, planes, model.solid);
  const auto& dir = options.dir;
  for (const ExportFormat f : options.exports) {
    switch (f) {
      case ExportFormat::stl:
        write_atomically(dir, "out.solid.stl", stl_bytes(s, inputs.control.title));
        break;
      case ExportFormat::obj:
        // The material file goes first, because the OBJ file refers to it by the name
        // out.solid.mtl; obj_text holds the same name.
        write_atomically(dir, "out.solid.mtl", mtl_text(inputs));
        write_atomically(dir, "out.solid.obj", obj_text(s, inputs, planes));
        break;
      case ExportFormat::vtk:
        write_atomically(dir, "out.solid.vtk", vtk_text(s, inputs, planes));
        break;
      case ExportFormat::geo:
        write_atomically(dir, "out.solid.geo", geo_text(s, inputs, planes));
        break;
      case ExportFormat::json:
        // The summary leaves out the atom positions; the html view below asks for them.
        write_atomically(dir, "out.summary.json", json_text(s, inputs, planes, atoms, options.length_unit, false, model.sites, model.size));
        break;
      case ExportFormat::xyz:
        // Without filled atoms the request is passed over silently and no file is written; the
        // lammps case does the same.
        if (atoms.filled) {
          write_atomically(dir, "out.atoms.xyz", xyz_text(s, inputs, atoms, options.element, options.length_unit, model.sites));
        }
        break;
      case ExportFormat::lammps:
        if (atoms.filled) {
          write_atomically(dir, "out.atoms.lmp",
                           lammps_text(s, inputs, atoms, options.element, options.length_unit));
        }
        break;
      case ExportFormat::html:
        write_view_html(dir, inputs.control.title,
                        json_text(s, inputs, planes, atoms, options.length_unit, /*atom_positions=*/true, model.sites,
                                  model.size));
        break;
    }
  }
}

}  // namespace tavex
