// The facets' surface energies.
#include "tavex/energies.hpp"

namespace tavex {

SurfaceEnergies surface_energies(const Inputs& inputs, const Planes& planes, const ExactMeasures& exact,
                                 double size_factor, EnergyUnit unit, double angstrom_per_length) {
  SurfaceEnergies e;
  e.unit = unit;
  for (const Family& f : inputs.families) e.families.push_back((f.type == 'B' ? -f.w : f.w) / size_factor);
  double sum = 0.0, area = 0.0;
  for (size_t q = 0; q < planes.planes.size(); ++q) {
    const double gamma = e.families[static_cast<size_t>(planes.planes[q].family)];
    e.planes.push_back(gamma);
    const double a = q < exact.facets.size() ? exact.facets[q].area : 0.0;
    sum += gamma * a;
    area += a;
  }
  e.weighted = area > 0.0 ? sum / area : 0.0;
  if (unit != EnergyUnit::none) {
    const double to_ev = unit == EnergyUnit::joule_per_m2 ? kEvPerA2PerJoulePerM2 : 1.0;
    e.total_ev = sum * to_ev * angstrom_per_length * angstrom_per_length;
  }
  return e;
}

}  // namespace tavex
