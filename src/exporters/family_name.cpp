/*
 * Compares with earlier families only, so the first of several alike keeps the plain name: if
 * families 0 and 2 match, the latter gets " #3".
 */
#include <string>

#include "exporters/exporters.hpp"

namespace tavex {

std::string family_name(const Inputs& inputs, int family) {
  const Family& f = inputs.families[static_cast<size_t>(family)];
  std::string name = std::string(1, f.type) + " " + std::to_string(f.hkl[0]) + " " + std::to_string(f.hkl[1]) +
                     " " + std::to_string(f.hkl[2]);
  for (int k = 0; k < family; ++k) {
    const Family& e = inputs.families[static_cast<size_t>(k)];
    if (e.type == f.type && e.hkl == f.hkl) return name + " #" + std::to_string(family + 1);
  }
  return name;
}

}  // namespace tavex
