/*
 * Expects settled options, since a json, xyz or html export is enough to make it true.
 */
#include "driver/driver.hpp"

namespace tavex {

bool wants_sites(const Options& settled) {
  for (const ExportFormat f : {ExportFormat::json, ExportFormat::xyz, ExportFormat::html})
    if (settled.exports.count(f) != 0) return true;
  return settled.sites || settled.atoms_target.has_value();
}

}  // namespace tavex
