#include "atomistic/atomistic.hpp"
#include "driver/driver.hpp"
#include "parallel/default_thread_count.hpp"
#include "sites/sites.hpp"
#include "symmetry/symmetry.hpp"
#include "vertices/inside_search.hpp"

namespace tavex {

SizeByAtoms scale_to_atom_count(const Inputs& inputs, const Lattice& lattice, long long target, unsigned threads) {
  Planes planes = expand_families(inputs);
  prepare_planes(planes);
  // Every w times f moves every vertex to f times its place; the filling's ranges keep a cell to spare
  // around the box of the vertices, so the box of the scaled points tries the same inside points.
  const InsideSearch found = inside_records(TriplePlanes::from(planes), resolve_thread_count(threads));
  const Control& control = inputs.control;
  const auto count = [&](double f) {
    Planes scaled = planes;
    for (Plane& p : scaled.planes) p.w = p.w * f;  // as the expansion copies the family's scaled w
    prepare_planes(scaled);
    Solid box;
    box.vertices.reserve(found.records.size());
    for (const InsideRecord& r : found.records) box.vertices.push_back({r.x[0] * f, r.x[1] * f, r.x[2] * f});
    return count_inside(scaled, box, lattice, control.lattice_kind, control.lattice_constant);
  };
  const SizeByCount r = size_by_atom_count(count, target);
  return {target, r.factor, r.count};
}

}  // namespace tavex
