#include "app/cli.hpp"
#include "app/names.hpp"

namespace tavex {

void resolve_exports(Options& options, const Control& control, bool html_available) {
  const bool filled = control.do_atomistic != 0;
  if (!filled) {
    for (const ExportFormat atom_format : {ExportFormat::xyz, ExportFormat::lammps}) {
      if (options.exports.count(atom_format)) {
        throw CommandLineError(std::string("--export ") + format_name(atom_format) +
                         " needs the atomistic filling, which the control file turns off (l_do_atomistic = 0)");
      }
    }
  }
  if (!options.export_all) return;
  for (const auto& [name, format] : kFormats) {
    const bool atom_format = format == ExportFormat::xyz || format == ExportFormat::lammps;
    if ((atom_format && !filled) || (format == ExportFormat::html && !html_available)) continue;
    options.exports.insert(format);
  }
}

}  // namespace tavex
