#include "app/cli.hpp"
#include "app/names.hpp"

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

namespace tavex {

const char* format_name(ExportFormat format) {
  for (const auto& [name, f] : kFormats) {
    if (f == format) return name.data();
  }
  return "?";
}

}  // namespace tavex

namespace tavex {

const char* length_unit_name(LengthUnit unit) {
  for (const auto& [name, u] : kUnits) {
    if (u == unit) return name.data();
  }
  return "?";
}

}  // namespace tavex
