// The atoms of a twinned particle: the segments' fillings joined, and their sites.
#include <algorithm>
#include <numeric>

#include "tavex/sites.hpp"
#include "twin/twin_parts.hpp"

namespace tavex {

JoinedAtoms join_atoms(const std::vector<const std::vector<Vec3>*>& fillings, double merge) {
  struct Source {
    size_t segment, index;
  };
  std::vector<Source> all;
  std::vector<const Vec3*> at;
  for (size_t k = 0; k < fillings.size(); ++k)
    for (size_t i = 0; i < fillings[k]->size(); ++i) {
      all.push_back({k, i});
      at.push_back(&(*fillings[k])[i]);
    }
  std::vector<size_t> by_x(all.size());
  std::iota(by_x.begin(), by_x.end(), size_t{0});
  std::stable_sort(by_x.begin(), by_x.end(), [&](size_t a, size_t b) { return (*at[a])[0] < (*at[b])[0]; });
  // An atom of a later segment within the merge distance of an earlier one is that atom (a shared twin plane's, or
  // the axis' or the centre's); atoms of one segment are lattice points, never that close.
  std::vector<size_t> same(all.size());
  std::iota(same.begin(), same.end(), size_t{0});
  for (size_t s = 0; s < by_x.size(); ++s)
    for (size_t u = s + 1; u < by_x.size() && (*at[by_x[u]])[0] - (*at[by_x[s]])[0] < merge; ++u) {
      const size_t a = by_x[s], b = by_x[u];
      if (distance(*at[a], *at[b]) < merge) same[std::max(a, b)] = std::min(same[std::max(a, b)], std::min(a, b));
    }
  JoinedAtoms out;
  out.members.resize(fillings.size());
  std::vector<size_t> number(all.size());
  for (size_t n = 0; n < all.size(); ++n) {
    size_t r = n;
    while (same[r] != r) r = same[r];
    if (r == n) {
      number[n] = out.positions.size();
      out.positions.push_back(*at[n]);
      out.holders.push_back(0);
    } else {
      number[n] = number[r];
    }
    ++out.holders[number[n]];
    out.members[all[n].segment].push_back(number[n]);
  }
  return out;
}

Sites twinned_sites(const TwinnedParticle& particle, const JoinedAtoms& atoms, double a, unsigned threads) {
  // The unstrained lattice's shells: the strain moves the first shell by at most 5 % and the second by as much, far
  // from the cutoff halfway between them.
  const FillingLattice fcc = filling_lattice(3, a);
  const LatticeFacts facts = lattice_facts(fcc.vectors, fcc.basis);
  const std::vector<int> cn = neighbour_counts(atoms.positions, facts.cutoff, threads);
  const int families = static_cast<int>(particle.surface.inputs.families.size());
  // The counts, the surface and the histogram over the whole particle; the faces each atom is on come next.
  Sites s = classify_sites(atoms.positions, cn, facts.bulk_count, {}, families, -1);
  // Faces joined across flat edges are one plane of the surface (the twin plane's trace on it is no edge).
  const Polyhedron& poly = particle.surface.poly;
  std::vector<int> region(particle.faces.size());
  std::iota(region.begin(), region.end(), 0);
  for (const auto& flat : particle.flat_edges) {
    const size_t e = static_cast<size_t>(std::lower_bound(poly.edges.begin(), poly.edges.end(), flat) - poly.edges.begin());
    const int f1 = poly.edge_planes[e][0] - 1, f2 = poly.edge_planes[e][1] - 1;
    int r1 = region[static_cast<size_t>(f1)], r2 = region[static_cast<size_t>(f2)];
    for (int& r : region)
      if (r == std::max(r1, r2)) r = std::min(r1, r2);
  }
  std::vector<std::vector<int>> on(atoms.positions.size());  // the planes of the surface each atom is on
  for (size_t k = 0; k < particle.segments.size(); ++k) {
    const FillingLattice& lat = particle.segments[k].model.atoms.lattice;
    const std::vector<size_t>& mine = atoms.members[k];
    std::vector<Vec3> positions;
    std::vector<int> counts;
    for (size_t i : mine) {
      positions.push_back(atoms.positions[i]);
      counts.push_back(cn[i]);
    }
    for (size_t f = 0; f < particle.faces.size(); ++f) {
      if (static_cast<size_t>(particle.faces[f].segment) != k) continue;
      const Plane& p = particle.surface.planes.planes[f];
      const SitePlane plane{p.unit, layer_spacing(lat.vectors, lat.basis, p.unit), p.family};
      // One face at a time: a facet atom of this call lies in the face's outermost layer of its segment's atoms.
      const Sites one = classify_sites(positions, counts, facts.bulk_count, {plane}, families, -1);
      for (size_t i = 0; i < mine.size(); ++i) {
        std::vector<int>& planes = on[mine[i]];
        if (one.kind[i] == SiteKind::facet && std::find(planes.begin(), planes.end(), region[f]) == planes.end())
          planes.push_back(region[f]);
      }
    }
  }
  s.by_kind.fill(0);
  for (size_t i = 0; i < atoms.positions.size(); ++i) {
    if (s.kind[i] != SiteKind::bulk) {
      const size_t n = on[i].size();
      s.kind[i] = n == 0 ? SiteKind::other : n == 1 ? SiteKind::facet : n == 2 ? SiteKind::edge : SiteKind::corner;
      if (n == 1) ++s.by_family[static_cast<size_t>(particle.surface.planes.planes[static_cast<size_t>(on[i][0])].family)];
    }
    ++s.by_kind[static_cast<size_t>(s.kind[i])];
  }
  s.d1 = facts.d1;
  s.d2 = facts.d2;
  s.cutoff = facts.cutoff;
  s.analysed = true;
  return s;
}

}  // namespace tavex
