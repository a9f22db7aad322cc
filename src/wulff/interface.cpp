// The base facet placed by an interface energy (Winterbottom).
#include "tavex/interface.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/number_text.hpp"
#include "core/threads.hpp"
#include "tavex/errors.hpp"
#include "tavex/planes.hpp"
#include "tavex/polyhedron.hpp"
#include "tavex/search.hpp"

namespace tavex {

InterfacePlacement place_interface(Inputs& inputs, double energy, unsigned threads) {
  const std::string what = "--interface-energy " + number_text(energy, 10) + ": ";
  if (!std::isfinite(energy)) throw UsageError(what + "the interface energy must be a finite number");
  InterfacePlacement r;
  for (size_t f = 0; f < inputs.families.size() && r.family < 0; ++f)
    if (inputs.families[f].type == 'B') r.family = static_cast<int>(f);
  if (r.family < 0) throw UsageError(what + "it places the base facet, and no family is of type B");
  const CrystalLattice* cell = inputs.crystal.lattice ? &*inputs.crystal.lattice : nullptr;
  threads = resolve_thread_count(threads);

  // The base plane's unit normal: the first plane of the family, as the construction prepares it.
  Planes all = expand_families(inputs);
  prepare_planes(all, cell);
  Vec3 unit{};
  for (const Plane& p : all.planes)
    if (p.family == r.family) {
      unit = p.unit;
      break;
    }

  // The free shape: the S families alone.
  Inputs free_inputs = inputs;
  free_inputs.families.clear();
  for (const Family& f : inputs.families)
    if (f.type == 'S') free_inputs.families.push_back(f);
  r.free_extent = std::numeric_limits<double>::infinity();
  r.opposite_extent = std::numeric_limits<double>::infinity();
  double margin = 0.0;
  if (!free_inputs.families.empty()) {
    Planes planes = expand_families(free_inputs);
    prepare_planes(planes, cell);
    const Polyhedron poly = build_polyhedron(planes, inside_records(PlaneSet(planes), threads, false).records);
    if (poly.closed) {
      double down = -std::numeric_limits<double>::infinity(), up = down;
      for (const Vec3& v : poly.vertices) {
        down = std::max(down, -dot(unit, v));
        up = std::max(up, dot(unit, v));
      }
      r.free_extent = down;
      r.opposite_extent = up;
      // Within the vertex merge distance of a facet of the free shape the base would repeat that facet.
      margin = 16.0 * planes.tol.vertex_merge;
    }
  }
  if (energy <= -r.opposite_extent + margin)
    throw UsageError(what + "the base plane lies at or beyond the far side of the free shape (its extent along the "
                            "base's inward normal is " + number_text(r.opposite_extent, 10) + "): no particle is left");
  r.placed = true;
  r.energy = energy;
  r.distance = energy;
  r.free = energy >= r.free_extent - margin;
  inputs.families[static_cast<size_t>(r.family)].w = r.free ? -std::max(energy, r.free_extent + margin) : -energy;
  return r;
}

}  // namespace tavex
