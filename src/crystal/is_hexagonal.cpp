#include "crystal/crystal.hpp"
#include "crystal/group_table.hpp"

namespace tavex {

bool is_hexagonal(const CrystalLattice& lat) {
  // The 6-fold axis and the 2-fold along a1 generate the lattice's whole 6/mmm.
  return keeps_metric(group_table::k6z, lat) && keeps_metric(group_table::k2a1, lat);
}

}  // namespace tavex
