#pragma once
// The crystal form of each facet family and its colour: one palette for the summary, the OBJ materials,
// the viewer page and the gallery pictures.
#include <array>
#include <string>
#include <vector>

#include "tavex/inputs.hpp"

namespace tavex {

struct FamilyForm {
  std::string form;    // "{1 1 1}" ("{1 0 -1 1}" on a hexagonal lattice); a base family: its plane, "(0 0 1)"
  std::string colour;  // "#rrggbb"; shared by the families of one form, a grey for a base family
};

// One entry per family, Inputs::families order. Families are one form when their indices, divided by their
// common factor, agree: up to sign and order without --lattice or --point-group (the cubic reading of the
// integer normals), up to the point group's operations with --point-group, exactly with --lattice alone.
// Forms take the palette's colours in order of first appearance (golden-angle hues past its end); every base
// family is a form of its own with a grey of the base palette.
std::vector<FamilyForm> family_forms(const Inputs& inputs);

// The components of "#rrggbb" in [0, 1].
std::array<double, 3> colour_components(const std::string& hex);

}  // namespace tavex
