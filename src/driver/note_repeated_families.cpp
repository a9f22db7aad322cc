#include <cstdio>
#include <string>
#include <vector>

#include "driver/driver.hpp"

namespace tavex {

void note_repeated_families(const Planes& planes, const std::string& facet_file, std::FILE* notes) {
  if (notes == nullptr || planes.planes.empty()) return;
  // Per family: 1 while every plane so far is a copy, 0 once one is not. A family that only partly overlaps
  // others (a wider family after a narrower one) is deliberate and not named.
  std::vector<signed char> repeats(static_cast<size_t>(planes.planes.back().family) + 1, -1);
  for (const Plane& p : planes.planes) {
    signed char& r = repeats[static_cast<size_t>(p.family)];
    r = (r != 0 && p.is_copy) ? 1 : 0;
  }
  for (size_t f = 0; f < repeats.size(); ++f) {
    if (repeats[f] != 1) continue;
    std::fprintf(notes,
                 "tavex: note: %s, line %zu: family %zu repeats planes given before (they add no vertex, but every "
                 "triple with them is still searched)\n",
                 facet_file.c_str(), f + 2, f + 1);
  }
}

}  // namespace tavex
