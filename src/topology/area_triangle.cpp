#include <cmath>

#include "linalg/linalg.hpp"
#include "topology/topology.hpp"

namespace tavex {

double area_triangle(const double vet1[3], const double vet2[3], const double vet3[3]) {
  double a = 0.0;
  double b = 0.0;
  double c = 0.0;
  module_diff_vect(vet1, vet2, a);
  module_diff_vect(vet1, vet3, b);
  module_diff_vect(vet2, vet3, c);
  const double p = 0.5 * ((b + a) + c);
  const double product = ((p * (p - a)) * (p - b)) * (p - c);
  // Collinear points can leave the product a rounding error below zero; their
  // area is 0, not a NaN that would poison the facet sum.
  return std::sqrt(product < 0.0 ? 0.0 : product);
}

}  // namespace tavex
