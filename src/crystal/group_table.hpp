#pragma once
// The generators of the 32 point groups and the second settings of the trigonal 32, 3m and -3m
// (International Tables), shared by
// point_group and point_group_symbols.
#include <initializer_list>
#include <string_view>

#include "tavex/crystal.hpp"

namespace tavex::group_table {

// Operations on fractional coordinates, named by the image of (x, y, z).
inline constexpr IntMat3 kInv{Hkl{-1, 0, 0}, Hkl{0, -1, 0}, Hkl{0, 0, -1}};     // -x,-y,-z
// Each Hkl is a row of the matrix, so the new x is the first row times (x, y, z).
inline constexpr IntMat3 k2z{Hkl{-1, 0, 0}, Hkl{0, -1, 0}, Hkl{0, 0, 1}};       // -x,-y,z
inline constexpr IntMat3 k2y{Hkl{-1, 0, 0}, Hkl{0, 1, 0}, Hkl{0, 0, -1}};       // -x,y,-z
inline constexpr IntMat3 k2x{Hkl{1, 0, 0}, Hkl{0, -1, 0}, Hkl{0, 0, -1}};       // x,-y,-z
inline constexpr IntMat3 kmx{Hkl{-1, 0, 0}, Hkl{0, 1, 0}, Hkl{0, 0, 1}};        // -x,y,z
inline constexpr IntMat3 kmy{Hkl{1, 0, 0}, Hkl{0, -1, 0}, Hkl{0, 0, 1}};        // x,-y,z
inline constexpr IntMat3 kmz{Hkl{1, 0, 0}, Hkl{0, 1, 0}, Hkl{0, 0, -1}};        // x,y,-z
inline constexpr IntMat3 k4z{Hkl{0, -1, 0}, Hkl{1, 0, 0}, Hkl{0, 0, 1}};        // -y,x,z
// This is kInv times k4z: the fourfold rotation followed by the inversion.
inline constexpr IntMat3 k4barz{Hkl{0, 1, 0}, Hkl{-1, 0, 0}, Hkl{0, 0, -1}};    // y,-x,-z
// Cycles the axes: (1, 0, 0) goes to (0, 1, 0), then to (0, 0, 1), then back.
inline constexpr IntMat3 k3xyz{Hkl{0, 0, 1}, Hkl{1, 0, 0}, Hkl{0, 1, 0}};       // z,x,y
// Here (1, 0, 0) goes to (0, 1, 0), then to (-1, -1, 0), then back, which is a rotation only if a1
// and a2 are equal and 120 degrees apart.
inline constexpr IntMat3 k3z{Hkl{0, -1, 0}, Hkl{1, -1, 0}, Hkl{0, 0, 1}};       // -y,x-y,z (hexagonal basis)
// Applied twice it gives k3z, so groups built on k6z need not list k3z.
inline constexpr IntMat3 k6z{Hkl{1, -1, 0}, Hkl{1, 0, 0}, Hkl{0, 0, 1}};        // x-y,x,z
inline constexpr IntMat3 k2a1{Hkl{1, -1, 0}, Hkl{0, -1, 0}, Hkl{0, 0, -1}};     // x-y,-y,-z: 2 along a1
inline constexpr IntMat3 kma3{Hkl{0, -1, 0}, Hkl{-1, 0, 0}, Hkl{0, 0, 1}};      // -y,-x,z: mirror normal to a1+a2
inline constexpr IntMat3 k2d{Hkl{0, -1, 0}, Hkl{-1, 0, 0}, Hkl{0, 0, -1}};      // -y,-x,-z: 2 along a1-a2
inline constexpr IntMat3 kmd{Hkl{0, 1, 0}, Hkl{1, 0, 0}, Hkl{0, 0, 1}};         // y,x,z: mirror normal to a1-a2

// The trigonal groups are entered under hexagonal, because their matrices use the hexagonal axes.
enum class Needs { none, monoclinic, orthorhombic, tetragonal, hexagonal, cubic };

// The initializer_list does not own its matrices. Those of kGroups last because the table is at
// namespace scope; an Entry made inside a function must not outlive its list.
struct Entry {
  std::string_view symbol;
  Needs needs;
  std::initializer_list<IntMat3> generators;
};

// An empty list closes to the identity alone. The generators of "432" close to 24 elements, and
// adding kInv for "m-3m" doubles them to 48.
inline const Entry kGroups[] = {
    {"1", Needs::none, {}},
    {"-1", Needs::none, {kInv}},
    {"2", Needs::monoclinic, {k2y}},
    {"m", Needs::monoclinic, {kmy}},
    {"2/m", Needs::monoclinic, {k2y, kInv}},
    {"222", Needs::orthorhombic, {k2z, k2y}},
    {"mm2", Needs::orthorhombic, {kmx, kmy}},
    {"mmm", Needs::orthorhombic, {k2z, k2y, kInv}},
    {"4", Needs::tetragonal, {k4z}},
    {"-4", Needs::tetragonal, {k4barz}},
    {"4/m", Needs::tetragonal, {k4z, kInv}},
    {"422", Needs::tetragonal, {k4z, k2x}},
    {"4mm", Needs::tetragonal, {k4z, kmx}},
    {"-42m", Needs::tetragonal, {k4barz, k2x}},
    {"4/mmm", Needs::tetragonal, {k4z, k2x, kInv}},
    {"3", Needs::hexagonal, {k3z}},
    {"-3", Needs::hexagonal, {k3z, kInv}},
    {"32", Needs::hexagonal, {k3z, k2a1}},
    {"3m", Needs::hexagonal, {k3z, kma3}},
    {"-3m", Needs::hexagonal, {k3z, k2a1, kInv}},
    {"312", Needs::hexagonal, {k3z, k2d}},
    {"31m", Needs::hexagonal, {k3z, kmd}},
    {"-31m", Needs::hexagonal, {k3z, k2d, kInv}},
    {"6", Needs::hexagonal, {k6z}},
    {"-6", Needs::hexagonal, {k3z, kmz}},
    {"6/m", Needs::hexagonal, {k6z, kInv}},
    {"622", Needs::hexagonal, {k6z, k2a1}},
    {"6mm", Needs::hexagonal, {k6z, kma3}},
    {"-6m2", Needs::hexagonal, {k3z, kmz, kma3}},
    {"6/mmm", Needs::hexagonal, {k6z, k2a1, kInv}},
    {"23", Needs::cubic, {k2z, k2y, k3xyz}},
    {"m-3", Needs::cubic, {k2z, k2y, k3xyz, kInv}},
    {"432", Needs::cubic, {k4z, k3xyz}},
    {"-43m", Needs::cubic, {k4barz, k3xyz}},
    {"m-3m", Needs::cubic, {k4z, k3xyz, kInv}},
};

inline std::string_view needs_text(Needs n) {
  switch (n) {
    case Needs::none:
      // Nothing to ask for: the identity and the inversion keep the metric of any lattice.
      return "";
    case Needs::monoclinic:
      return "a monoclinic lattice with unique axis b (alpha = gamma = 90)";
    case Needs::orthorhombic:
      return "an orthorhombic lattice (alpha = beta = gamma = 90)";
    case Needs::tetragonal:
      return "a tetragonal lattice (a = b, alpha = beta = gamma = 90)";
    case Needs::hexagonal:
      return "a hexagonal lattice (a = b, alpha = beta = 90, gamma = 120)";
    case Needs::cubic:
      return "a cubic lattice (a = b = c, alpha = beta = gamma = 90)";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

}  // namespace tavex::group_table
