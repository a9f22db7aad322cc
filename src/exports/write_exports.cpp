#include "exports/exports.hpp"
#include "viewer/viewer.hpp"

namespace tavex {

void write_exports(const Options& options, const Model& m, unsigned threads, const TwinnedParticle* twinned) {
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
        write_atomically(dir, "out.solid.geo", twinned ? twinned_geo_text(*twinned) : geo_text(m));
        break;
      case ExportFormat::json:
        write_atomically(dir, "out.summary.json", json_text(m, options.length_unit, false, twinned));
        break;
      case ExportFormat::xyz:
        if (m.atoms.filled) {
          OutFile out = OutFile::open(dir / "out.atoms.xyz");
          write_xyz(m, out, options.element, options.length_unit, threads);
          out.close();
        }
        break;
      case ExportFormat::lammps:
        if (m.atoms.filled) {
          OutFile out = OutFile::open(dir / "out.atoms.lmp");
          write_lammps(m, out, options.element, options.length_unit, threads);
          out.close();
        }
        break;
      case ExportFormat::html:
        write_view_html(dir, m.inputs.control.title, json_text(m, options.length_unit, /*atom_positions=*/true, twinned));
        break;
    }
  }
}

}  // namespace tavex
