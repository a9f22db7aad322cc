#include <algorithm>
#include <limits>

#include "app/cli.hpp"
#include "exports/exports.hpp"

namespace tavex {

AtomBox atom_box(const Model& m, LengthUnit unit) {
  const Atoms& atoms = m.atoms;
  AtomBox box;
  box.lo.fill(std::numeric_limits<double>::infinity());
  box.hi.fill(-std::numeric_limits<double>::infinity());
  const auto widen = [&](const Vec3& p) {
    for (int d = 0; d < 3; ++d) {
      box.lo[d] = std::min(box.lo[d], p[d]);
      box.hi[d] = std::max(box.hi[d], p[d]);
    }
  };
  for (const Vec3& v : m.poly.vertices) widen(v);
  for (const Vec3& p : atoms.positions) widen(p);
  if (m.poly.vertices.empty() && atoms.positions.empty()) {
    box.lo.fill(0.0);
    box.hi.fill(0.0);
  }
  // A margin of one lattice constant (at least 1 Å): atoms on the faces stay off the box walls.
  const double margin = std::max(1.0 / angstrom_per_unit(unit), atoms.lattice.a);
  for (int d = 0; d < 3; ++d) {
    box.lo[d] -= margin;
    box.hi[d] += margin;
  }
  return box;
}

}  // namespace tavex
