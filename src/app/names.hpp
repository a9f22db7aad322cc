#pragma once
// How the command line spells the export formats and the length units.
#include <array>
#include <string_view>
#include <utility>

#include "app/options.hpp"

namespace tavex {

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

}  // namespace tavex
