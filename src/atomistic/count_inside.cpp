/*
 * Walks the candidate lattice points and tallies those passing the plane tests, storing none.
 */
#include "atomistic/atomistic_parts.hpp"

namespace tavex {

long long count_inside(const Planes& planes, const Solid& solid, const Lattice& lat, int type_lattice, double a) {
  // Not const: a rejection changes which plane is tried first.
  InsidePlanes inside(planes);
  long long n = 0;
  for_each_lattice_point(lat, cell_ranges(solid, lat, type_lattice, a), [&](const double* punto, size_t) {
    if (inside(punto)) ++n;
  });
  return n;
}

}  // namespace tavex
