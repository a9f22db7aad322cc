/*
 * Throws UsageError when --atoms or --sites is given while do_atomistic is 0; if both are given,
 * the message names --atoms.
 */
#include "cli/cli.hpp"
#include "driver/driver.hpp"

namespace tavex {

void check_atom_options(const Options& options, const Control& control) {
  if (control.do_atomistic != 0) return;
  if (options.atoms_target)
    throw UsageError("--atoms needs the atomistic filling, which the control file turns off (l_do_atomistic = 0)");
  if (options.sites)
    throw UsageError("--sites needs the atomistic filling, which the control file turns off (l_do_atomistic = 0)");
}

}  // namespace tavex
