/*
 * Refuses a --lattice whose symmetry does not match the filling: kinds 1 to 4 need a cubic
 * lattice, kind 5 a hexagonal one.
 */
#include <sstream>

#include "crystal/crystal.hpp"

namespace tavex {

void check_filling_lattice(const CrystalLattice& lat, const Control& control) {
  if (control.do_atomistic == 0) return;
  const int kind = control.lattice_kind;
  const bool cubic_kind = kind >= 1 && kind <= 4;
  // A kind outside 1 to 5 passes both halves; primitive_vectors is where it is refused.
  if ((!cubic_kind || is_cubic(lat)) && (kind != 5 || is_hexagonal(lat))) return;
  std::ostringstream s;
  s.precision(10);
  s << "--lattice: type_lattice " << kind << " in Input_TAVEX.input fills with a "
    << (cubic_kind ? "cubic" : "hexagonal") << " lattice; the lattice is a = " << lat.a << ", b = " << lat.b
    << ", c = " << lat.c << ", alpha = " << lat.alpha << ", beta = " << lat.beta << ", gamma = " << lat.gamma;
  throw CrystalError(s.str());
}

}  // namespace tavex
