#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "tavex/sites.hpp"
#include "tavex/tolerances.hpp"
#include "atoms/lattice_geometry.hpp"

namespace tavex {

Sites atom_sites(const Atoms& atoms, const Planes& planes, const Polyhedron& poly, int families, unsigned threads) {
  const FillingLattice& lat = atoms.lattice;
  const LatticeFacts f = lattice_facts(lat.vectors, lat.basis, lat.species);
  std::vector<SitePlane> facet_planes;
  int base = -1;
  for (size_t i = 0; i < planes.planes.size(); ++i) {
    // The planes that carry a facet (F of the Euler check).
    if (poly.facets[i].polygon.empty()) continue;
    const Plane& p = planes.planes[i];
    SitePlane s;
    const double sign = p.type == 'B' ? -1.0 : 1.0;  // a base plane keeps unit . x >= w
    for (int k = 0; k < 3; ++k) s.outward[k] = sign * p.unit[k];
    s.spacing = layer_spacing(atoms.lattice.vectors, atoms.lattice.basis, s.outward);
    s.family = p.family;
    if (static_cast<int>(i) == planes.base) base = static_cast<int>(facet_planes.size());
    facet_planes.push_back(s);
  }
  // One class per basis atom when their shells differ (a compound, a cell file), else one for all.
  bool uniform = true;
  for (const ShellFacts& sh : f.shells)
    uniform = uniform && std::fabs(sh.cutoff - f.cutoff) <= tol::kLatticeRelative * f.cutoff &&
              sh.bulk_count == f.bulk_count;
  std::vector<double> cutoffs;
  std::vector<int> bulk;
  const std::vector<std::uint16_t> none;
  const std::vector<std::uint16_t>& classes = uniform ? none : atoms.basis_of;
  if (!uniform && classes.size() != atoms.positions.size())
    throw std::invalid_argument("atom_sites: the atoms do not carry their basis atoms");
  if (uniform) {
    cutoffs.push_back(f.cutoff);
    bulk.push_back(f.bulk_count);
  } else {
    for (const ShellFacts& sh : f.shells) {
      cutoffs.push_back(sh.cutoff);
      bulk.push_back(sh.bulk_count);
    }
  }
  Sites s = classify_sites(atoms.positions, neighbour_counts(atoms.positions, classes, cutoffs, threads), classes,
                           bulk, facet_planes, families, base);
  s.d1 = f.d1;
  s.d2 = f.d2;
  s.cutoff = f.cutoff;
  s.bulk_count = f.bulk_count;
  s.shells = f.shells;
  const int species = lat.species_count();
  s.species_count.assign(static_cast<size_t>(species), 0);
  s.species_surface.assign(static_cast<size_t>(species), 0);
  s.species_bulk.assign(static_cast<size_t>(species), std::numeric_limits<int>::max());
  for (const ShellFacts& sh : f.shells) {
    int& b = s.species_bulk[static_cast<size_t>(sh.species)];
    b = std::min(b, sh.bulk_count);
  }
  for (size_t i = 0; i < atoms.positions.size(); ++i) {
    const auto k = static_cast<size_t>(atoms.species_of(i));
    ++s.species_count[k];
    if (s.kind[i] != SiteKind::bulk) ++s.species_surface[k];
  }
  return s;
}

}  // namespace tavex

namespace tavex {

namespace {

// The highest of the atoms along the plane's outward normal.
double layer_top(const std::vector<Vec3>& positions, const SitePlane& p) {
  double top = -std::numeric_limits<double>::infinity();
  for (const Vec3& x : positions) top = std::max(top, dot(x, p.outward));
  return top;
}

// Whether atom x is in the outermost layer along the plane's outward normal, whose top is `top`.
bool in_outermost_layer(const Vec3& x, const SitePlane& p, double top) { return top - dot(x, p.outward) < p.spacing / 2; }

// Per atom: is it in the outermost layer of the atoms along the plane's outward normal?
std::vector<char> outermost_layer(const std::vector<Vec3>& positions, const SitePlane& p) {
  const double top = layer_top(positions, p);
  std::vector<char> on(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) on[i] = in_outermost_layer(positions[i], p, top);
  return on;
}

}  // namespace

Sites classify_sites(const std::vector<Vec3>& positions, const std::vector<int>& cn, int bulk_count,
                     const std::vector<SitePlane>& planes, int families, int base) {
  return classify_sites(positions, cn, {}, {bulk_count}, planes, families, base);
}

Sites classify_sites(const std::vector<Vec3>& positions, const std::vector<int>& cn,
                     const std::vector<std::uint16_t>& classes, const std::vector<int>& bulk_counts,
                     const std::vector<SitePlane>& planes, int families, int base) {
  if (cn.size() != positions.size()) throw std::invalid_argument("classify_sites: one count per atom is needed");
  if (!classes.empty() && classes.size() != positions.size())
    throw std::invalid_argument("classify_sites: one class per atom is needed");
  if (bulk_counts.empty()) throw std::invalid_argument("classify_sites: no bulk count");
  for (std::uint16_t k : classes)
    if (k >= bulk_counts.size()) throw std::invalid_argument("classify_sites: a class has no bulk count");
  const auto bulk_of = [&](size_t i) { return bulk_counts[classes.empty() ? 0 : classes[i]]; };
  const int bulk_count = *std::min_element(bulk_counts.begin(), bulk_counts.end());
  if (base >= static_cast<int>(planes.size())) throw std::invalid_argument("classify_sites: no such base plane");
  for (const SitePlane& p : planes)
    if (p.family < 0 || p.family >= families) throw std::invalid_argument("classify_sites: family out of range");
  Sites s;
  s.bulk_count = bulk_count;
  s.cn = cn;
  s.count = static_cast<long long>(positions.size());
  s.by_family.assign(static_cast<size_t>(families), 0);
  const int top_cn = std::max(*std::max_element(bulk_counts.begin(), bulk_counts.end()),
                              cn.empty() ? 0 : *std::max_element(cn.begin(), cn.end()));
  s.cn_histogram.assign(static_cast<size_t>(std::max(top_cn, 0)) + 1, 0);

  const size_t n = positions.size();
  std::vector<int> planes_on(n, 0);
  std::vector<int> first_plane(n, -1);
  std::vector<char> other_plane(n, 0);  // on a plane other than the base
  // Only the atoms short of bulk are asked which layers they are in (the top is over all atoms).
  std::vector<size_t> short_of_bulk;
  for (size_t i = 0; i < n; ++i)
    if (cn[i] < bulk_of(i)) short_of_bulk.push_back(i);
  for (size_t q = 0; q < planes.size(); ++q) {
    const double top = layer_top(positions, planes[q]);
    for (const size_t i : short_of_bulk) {
      if (!in_outermost_layer(positions[i], planes[q], top)) continue;
      if (planes_on[i]++ == 0) first_plane[i] = static_cast<int>(q);
      if (static_cast<int>(q) != base) other_plane[i] = 1;
    }
  }
  s.kind.resize(n);
  for (size_t i = 0; i < n; ++i) {
    if (cn[i] >= 0) ++s.cn_histogram[static_cast<size_t>(cn[i])];
    SiteKind k = SiteKind::bulk;
    if (cn[i] < bulk_of(i)) {
      ++s.surface;
      k = planes_on[i] == 0 ? SiteKind::other
          : planes_on[i] == 1 ? SiteKind::facet
          : planes_on[i] == 2 ? SiteKind::edge
                              : SiteKind::corner;
      if (k == SiteKind::facet) ++s.by_family[static_cast<size_t>(planes[static_cast<size_t>(first_plane[i])].family)];
    }
    s.kind[i] = k;
    ++s.by_kind[static_cast<size_t>(k)];
  }
  if (base >= 0) {
    s.supported = true;
    const std::vector<char> on = outermost_layer(positions, planes[static_cast<size_t>(base)]);
    for (size_t i = 0; i < n; ++i) {
      if (!on[i]) continue;
      ++s.interface;
      if (other_plane[i]) ++s.perimeter;
    }
  }
  return s;
}

}  // namespace tavex
