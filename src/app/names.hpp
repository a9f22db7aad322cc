#pragma once
// How the command line spells the export formats and the length units.
#include <array>
#include <string_view>
#include <utility>

#include "app/options.hpp"

namespace tavex {

// The value named `name` in a table of (name, value) pairs; false when none is.
template <class Table, class T>
bool named_value(const Table& table, std::string_view name, T& value) {
  for (const auto& [n, v] : table) {
    if (n == name) {
      value = v;
      return true;
    }
  }
  return false;
}

inline constexpr std::array<std::pair<std::string_view, ExportFormat>, 8> kFormats{{
    {"stl", ExportFormat::stl},
    {"obj", ExportFormat::obj},
    {"vtk", ExportFormat::vtk},
    {"geo", ExportFormat::geo},
    {"json", ExportFormat::json},
    {"xyz", ExportFormat::xyz},
    {"lammps", ExportFormat::lammps},
    {"html", ExportFormat::html},
}};

inline constexpr std::array<std::pair<std::string_view, LengthUnit>, 3> kUnits{{
    {"angstrom", LengthUnit::angstrom},
    {"nm", LengthUnit::nm},
    {"bohr", LengthUnit::bohr},
}};

inline constexpr std::array<std::pair<std::string_view, Rounding>, 3> kRoundings{{
    {"closest", Rounding::closest},
    {"above", Rounding::above},
    {"below", Rounding::below},
}};

inline constexpr std::array<std::pair<std::string_view, EnergyUnit>, 2> kEnergyUnits{{
    {"J/m2", EnergyUnit::joule_per_m2},
    {"eV/A2", EnergyUnit::ev_per_a2},
}};

}  // namespace tavex
