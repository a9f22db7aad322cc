#include "crystal/crystal.hpp"
#include "crystal/group_table.hpp"

namespace tavex {

bool is_cubic(const CrystalLattice& lat) {
  // The 3-fold along the body diagonal and the 4-fold along a3 generate the lattice's whole m-3m.
  return keeps_metric(group_table::k3xyz, lat) && keeps_metric(group_table::k4z, lat);
}

}  // namespace tavex
