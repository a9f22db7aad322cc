#include "cli/cli.hpp"

namespace tavex {

double angstrom_per_unit(LengthUnit unit) {
  switch (unit) {
    case LengthUnit::nm:
      return 10.0;
    case LengthUnit::bohr:
      return 0.529177210903;  // CODATA 2018 Bohr radius in ångström
    case LengthUnit::angstrom:
      break;
  }
  return 1.0;
}

}  // namespace tavex
