#include "app/cli.hpp"
#include "app/run.hpp"
#include "viewer/viewer.hpp"

namespace tavex {

Options settle_exports(const Options& options, const Control& control) {
  Options settled = options;
  resolve_exports(settled, control, viewer_available());
  if (settled.exports.count(ExportFormat::html) != 0) require_viewer();
  return settled;
}

}  // namespace tavex

namespace tavex {

void check_atom_options(const Options& options, const Control& control) {
  if (control.do_atomistic != 0) return;
  if (options.atoms_target)
    throw CommandLineError("--atoms needs the atomistic filling, which the control file turns off (l_do_atomistic = 0)");
  if (options.sites)
    throw CommandLineError("--sites needs the atomistic filling, which the control file turns off (l_do_atomistic = 0)");
  if (!options.structure.empty())
    throw CommandLineError("--structure needs the atomistic filling, which the control file turns off (l_do_atomistic = 0)");
}

}  // namespace tavex

namespace tavex {

bool wants_sites(const Options& settled) {
  for (const ExportFormat f : {ExportFormat::json, ExportFormat::xyz, ExportFormat::html})
    if (settled.exports.count(f) != 0) return true;
  return settled.sites || settled.atoms_target.has_value();
}

}  // namespace tavex
