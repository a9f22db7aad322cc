/*
 * Writes a plane's indices in parentheses with single spaces between them: four on a hexagonal
 * lattice, three on others.
 */
#include "crystal/crystal.hpp"

namespace tavex {

std::string miller_label(const CrystalLattice& lat, const Hkl& hkl) {
  std::string s = "(";
  auto put = [&s](int x) {
    if (s.size() > 1) s += ' ';
    s += std::to_string(x);
  };
  if (is_hexagonal(lat)) {
    for (int x : four_index(hkl)) put(x);
  } else {
    for (int x : hkl) put(x);
  }
  return s + ")";
}

}  // namespace tavex
