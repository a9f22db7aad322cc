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

namespace {

// The spelling of `value` in a table of (name, value) pairs.
template <class Table, class T>
const char* name_in(const Table& table, T value) {
  for (const auto& [name, v] : table)
    if (v == value) return name.data();
  return "?";
}

}  // namespace

const char* format_name(ExportFormat format) { return name_in(kFormats, format); }

const char* length_unit_name(LengthUnit unit) { return name_in(kUnits, unit); }

const char* rounding_name(Rounding rounding) { return name_in(kRoundings, rounding); }

const char* energy_unit_name(EnergyUnit unit) { return name_in(kEnergyUnits, unit); }

}  // namespace tavex
