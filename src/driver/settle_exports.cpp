/*
 * Works on a copy of the options and calls require_viewer only when html is among the exports
 * after resolving.
 */
#include "cli/cli.hpp"
#include "driver/driver.hpp"
#include "viewer/viewer.hpp"

namespace tavex {

Options settle_exports(const Options& options, const Control& control) {
  Options settled = options;
  resolve_exports(settled, control, viewer_available());
  if (settled.exports.count(ExportFormat::html) != 0) require_viewer();
  return settled;
}

}  // namespace tavex
