#include "crystal/crystal.hpp"

namespace tavex {

Crystal settle_crystal(const std::string& lattice, const std::string& point_group_symbol) {
  Crystal c;
  if (!lattice.empty()) c.lattice = parse_lattice(lattice);
  if (!point_group_symbol.empty()) {
    c.group = point_group(point_group_symbol);
    // Alone, the group acts on the integer normals: the cell they assume is cubic:1.
    check_group_fits(*c.group, c.lattice ? *c.lattice : parse_lattice(""));
  }
  return c;
}

}  // namespace tavex
