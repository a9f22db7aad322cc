#include <algorithm>
#include <cmath>
#include <limits>

#include "app/cli.hpp"
#include "exports/exports.hpp"

namespace tavex {

AtomBox atom_box(const Model& m, LengthUnit unit) {
  Vec3 lo, hi;
  lo.fill(std::numeric_limits<double>::infinity());
  hi.fill(-std::numeric_limits<double>::infinity());
  const auto widen = [&](const Vec3& p) {
    for (int d = 0; d < 3; ++d) {
      lo[d] = std::min(lo[d], p[d]);
      hi[d] = std::max(hi[d], p[d]);
    }
  };
  for (const Vec3& v : m.poly.vertices) widen(v);
  for (const Vec3& p : m.atoms.positions) widen(p);
  if (m.poly.vertices.empty() && m.atoms.positions.empty()) {
    lo.fill(0.0);
    hi.fill(0.0);
  }
  // A margin of one lattice constant (at least 1 Å): atoms on the faces stay off the box walls. The offset and the
  // size are whole numbers of the unit, so that the shifted positions keep short texts.
  const double margin = std::max(1.0 / angstrom_per_unit(unit), m.atoms.lattice.a);
  AtomBox box;
  for (int d = 0; d < 3; ++d) {
    box.offset[d] = std::ceil(margin - lo[d]);
    box.size[d] = std::ceil(hi[d] + box.offset[d] + margin);
  }
  return box;
}

}  // namespace tavex
