#pragma once
// Facet values read as surface energies: the energies of the facets and the total of a sized particle.
#include <vector>

#include "tavex/inputs.hpp"
#include "tavex/measures.hpp"
#include "tavex/planes.hpp"

namespace tavex {

// The unit of the facet values when they are surface energies.
enum class EnergyUnit { none, joule_per_m2, ev_per_a2 };

// 1 J/m^2 in eV/A^2: 1 / (1.602176634e-19 J/eV * 1e20 A^2/m^2).
inline constexpr double kEvPerA2PerJoulePerM2 = 1.0 / 16.02176634;

struct SurfaceEnergies {
  EnergyUnit unit = EnergyUnit::none;
  std::vector<double> families;  // N: each family's energy, in `unit`
  std::vector<double> planes;    // M: each plane's (its family's)
  double weighted = 0.0;         // sum of energy x area over the facets / the total area, in `unit`
  double total_ev = 0.0;         // sum of energy x area in eV: energies in eV/A^2, areas in A^2
};

// The surface energies of the facets of a solid sized by `size_factor` (the factor every w was multiplied by,
// SizeByAtoms::factor; 1 unsized). A family's energy is its value as given: its w over the factor, for a B
// family its signed distance along the outward normal, -w (with an interface energy, G). The areas are the sized
// solid's (exact), angstrom_per_length A per unit of w. With EnergyUnit::none the values are those distances and
// total_ev is 0.
SurfaceEnergies surface_energies(const Inputs& inputs, const Planes& planes, const ExactMeasures& exact,
                                 double size_factor, EnergyUnit unit, double angstrom_per_length);

}  // namespace tavex
