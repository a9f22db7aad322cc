#include "crystal/crystal.hpp"

namespace tavex {

Crystal settle_crystal(const std::string& lattice, const std::string& point_group_symbol) {
  Crystal c;
  if (!lattice.empty()) c.lattice = parse_lattice(lattice);
  if (!point_group_symbol.empty()) {
    c.group = point_group(point_group_symbol);
    if (c.lattice) {
      check_group_fits(*c.group, *c.lattice);
    } else {
      // Alone, the group acts on the integer normals: the cell they assume is cubic:1.
      try {
        check_group_fits(*c.group, parse_lattice(""));
      } catch (const CrystalError& e) {
        throw CrystalError(e.detail() + " (without --lattice the indices are those of cubic:1)");
      }
    }
  }
  return c;
}

}  // namespace tavex
