#include "sites/sites.hpp"

namespace tavex {

Sites atom_sites(const Atoms& atoms, const Planes& planes, const Solid& solid, int families, unsigned threads) {
  const LatticeFacts f = lattice_facts(atoms.vectors, atoms.basis);
  std::vector<SitePlane> facet_planes;
  int base = -1;
  for (size_t i = 0; i < planes.planes.size(); ++i) {
    // The planes the run counts as facets (F of the Euler check), decided once where the facets are found.
    if (i >= solid.facet_counted.size() || !solid.facet_counted[i]) continue;
    const Plane& p = planes.planes[i];
    SitePlane s;
    const double sign = p.type == 'B' ? -1.0 : 1.0;  // a base plane keeps unit . x >= w
    for (int k = 0; k < 3; ++k) s.outward[k] = sign * p.unit[k];
    s.spacing = layer_spacing(atoms.vectors, atoms.basis, s.outward);
    s.family = p.family;
    if (static_cast<int>(i) == planes.base) base = static_cast<int>(facet_planes.size());
    facet_planes.push_back(s);
  }
  Sites s = classify_sites(atoms.positions, neighbour_counts(atoms.positions, f.cutoff, threads), f.bulk_count,
                           facet_planes, families, base);
  s.d1 = f.d1;
  s.d2 = f.d2;
  s.cutoff = f.cutoff;
  return s;
}

}  // namespace tavex
