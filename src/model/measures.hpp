#pragma once
// The legacy measures of the solid, as the result files print them.
#include <array>
#include <vector>

namespace tavex {

struct Measures {
  std::array<double, 3> centre{};     // bar_tot: mean of the vertices, apex of the pyramids
  std::vector<double> pyramid_volumes;  // M, 0 for a plane without a facet
  double volume = 0.0;                  // vol_tot
  std::vector<double> beta_planes;      // M: area / V^(2/3)
  std::vector<double> beta_families;    // N: sum over the family's planes
  double base_area = 0.0;               // area_base: area of the first base facet
  bool has_base = false;
  double aspect_ratio = 0.0;            // height / sqrt(base_area), when has_base
};

}  // namespace tavex
