#pragma once
// The crystal the command line describes: the lattice of --lattice and the point group of
// --point-group, parsed (crystal/crystal.hpp builds them). Without either option the run keeps the
// integer normals and the multiplicity codes.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tavex {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;        // three rows
using Hkl = std::array<int, 3>;          // Miller indices (h k l)
using IntMat3 = std::array<Hkl, 3>;      // integer 3 x 3, rows

struct CrystalLattice {
  double a = 1, b = 1, c = 1;              // cell lengths
  double alpha = 90, beta = 90, gamma = 90;  // cell angles (degrees): alpha = (a2, a3), beta = (a1, a3), gamma = (a1, a2)
  Mat3 direct{};      // rows a1, a2, a3 (Cartesian): a1 along x, a2 in the xy plane, a3 . z > 0
  Mat3 reciprocal{};  // rows b1, b2, b3: a_i . b_j = delta_ij
  Mat3 metric{};      // g_ij = a_i . a_j
};

struct PointGroup {
  std::string symbol;            // Hermann-Mauguin, as in point_group_symbols()
  std::string needs;             // the lattice it needs, in words ("" for 1 and -1)
  std::vector<IntMat3> direct;   // operations on fractional coordinates, in close_group order
  std::vector<IntMat3> miller;   // the same operations on Miller indices, miller_action(direct[i])
};

struct Crystal {
  std::optional<CrystalLattice> lattice;  // --lattice: Miller indices of this cell, Cartesian unit normals
  std::optional<PointGroup> group;        // --point-group: families expanded by its orbit, codes ignored
};

}  // namespace tavex
