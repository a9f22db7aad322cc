#include <sstream>

#include "tavex/crystal.hpp"
#include "tavex/inputs.hpp"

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
        throw CrystalError(std::string(e.what()) + " (without --lattice the indices are those of cubic:1)");
      }
    }
  }
  return c;
}

}  // namespace tavex

namespace tavex {

void check_filling_lattice(const CrystalLattice& lat, const Control& control) {
  if (control.do_atomistic == 0) return;
  const int kind = control.lattice_kind;
  const bool cubic_kind = kind >= 1 && kind <= 4;
  if ((!cubic_kind || is_cubic(lat)) && (kind != 5 || is_hexagonal(lat))) return;
  std::ostringstream s;
  s.precision(10);
  s << "--lattice: type_lattice " << kind << " in Input_TAVEX.input fills with a "
    << (cubic_kind ? "cubic" : "hexagonal") << " lattice; the lattice is a = " << lat.a << ", b = " << lat.b
    << ", c = " << lat.c << ", alpha = " << lat.alpha << ", beta = " << lat.beta << ", gamma = " << lat.gamma;
  throw CrystalError(s.str());
}

}  // namespace tavex
