#pragma once
// Crystal lattices and point groups: the Cartesian normals of Miller-index planes and the symmetry images of a
// family.
//
// Lengths are in the input's length unit, angles in degrees. Reciprocal vectors carry no 2 pi factor:
// a_i . b_j = delta_ij, so d_hkl = 1 / |h b1 + k b2 + l b3|.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tavex/errors.hpp"
#include "tavex/vec3.hpp"

namespace tavex {

struct Control;

// A crystal cell in the standard setting.
struct CrystalLattice {
  double a = 1, b = 1, c = 1;              // cell lengths
  double alpha = 90, beta = 90, gamma = 90;  // cell angles (degrees): alpha = (a2, a3), beta = (a1, a3), gamma = (a1, a2)
  Mat3 direct{};      // rows a1, a2, a3 (Cartesian): a1 along x, a2 in the xy plane, a3 . z > 0
  Mat3 reciprocal{};  // rows b1, b2, b3: a_i . b_j = delta_ij
  Mat3 metric{};      // g_ij = a_i . a_j
};

// A crystallographic point group and its operations.
struct PointGroup {
  std::string symbol;            // Hermann-Mauguin, as in point_group_symbols()
  std::string needs;             // the lattice it needs, in words ("" for 1 and -1)
  std::vector<IntMat3> direct;   // operations on fractional coordinates, in close_group order
  std::vector<IntMat3> miller;   // the same operations on Miller indices, miller_action(direct[i])
};

// The crystal a run describes: without either part the run keeps the integer normals and the multiplicity codes.
struct Crystal {
  std::optional<CrystalLattice> lattice;  // --lattice: Miller indices of this cell, Cartesian unit normals
  std::optional<PointGroup> group;        // --point-group: families expanded by its orbit, codes ignored
};



// A bad lattice or point group, or a group that does not fit the lattice. what() names the option and what it
// got wrong (the command line prints it after "tavex: ").
class CrystalError : public UsageError {
 public:
  explicit CrystalError(const std::string& detail) : UsageError(detail) {}
};

// The cell of lengths a, b, c and angles alpha, beta, gamma in the standard setting
// (a1 = (a, 0, 0), a2 = (b cos gamma, b sin gamma, 0), a3 completing the cell with a positive
// z component; pymatgen's Lattice.from_parameters(..., vesta=True)). Angles of exactly 60, 90
// and 120 degrees use their exact cosines, so cubic:1 gives the identity vectors exactly.
// Errors (CrystalError): a length not positive or not finite, an angle not finite or outside
// (0, 180), angles that close no cell (the metric tensor is not positive definite).
CrystalLattice lattice_from_parameters(double a, double b, double c, double alpha, double beta, double gamma);

// Parses the --lattice text: "a,b,c,alpha,beta,gamma", "cubic:a", "tetragonal:a,c",
// "hexagonal:a,c" (gamma = 120) or "orthorhombic:a,b,c". An empty text gives cubic with a = 1,
// the lattice assumed without the option.
// Errors (CrystalError, naming the option and its text): an unknown form, a wrong number of
// values, a value that is not a number, and every refusal of lattice_from_parameters.
CrystalLattice parse_lattice(const std::string& spec);

// G = h b1 + k b2 + l b3 (Cartesian, inverse length unit), summed in that order from 0.0.
Vec3 reciprocal_vector(const CrystalLattice& lat, const Hkl& hkl);

// |G|. With cubic:1 it is sqrt(h^2 + k^2 + l^2) bit for bit, so mode 1's w = factor / |G|
// equals the integer-normal rule exactly there. Error: (0 0 0).
double reciprocal_norm(const CrystalLattice& lat, const Hkl& hkl);

// d_hkl = 1 / |G|, the interplanar spacing (length unit). Error: (0 0 0).
double d_spacing(const CrystalLattice& lat, const Hkl& hkl);

// G / |G|, the plane's Cartesian unit normal; with cubic:1 it is hkl / |hkl| bit for bit.
// Error: (0 0 0).
Vec3 unit_normal(const CrystalLattice& lat, const Hkl& hkl);

// Whether the integer matrix R (acting on fractional coordinates) keeps the cell's metric,
// R^T g R = g, within the tolerance of crystal/tolerances.hpp: R is then a symmetry
// operation of the lattice.
bool keeps_metric(const IntMat3& R, const CrystalLattice& lat);

// Whether the lattice is hexagonal in the standard setting (a = b, alpha = beta = 90,
// gamma = 120): 6/mmm keeps its metric.
bool is_hexagonal(const CrystalLattice& lat);

// Whether the lattice is cubic (a = b = c, all angles 90): m-3m keeps its metric.
bool is_cubic(const CrystalLattice& lat);

// (h k i l) with i = -(h + k): the four-index label of a hexagonal lattice.
std::array<int, 4> four_index(const Hkl& hkl);

// "(h k l)", or "(h k i l)" on a hexagonal lattice; indices separated by one space.
std::string miller_label(const CrystalLattice& lat, const Hkl& hkl);

// The product x y of two integer matrices (y acts first).
IntMat3 compose(const IntMat3& x, const IntMat3& y);

// m v, an integer matrix on an index triple (an operation's Miller action on (h k l)).
Hkl transform(const IntMat3& m, const Hkl& v);

// The Miller-index action of a direct-space operation: (R^-1)^T. If R maps fractional
// coordinates x to R x, the plane (h k l) goes to (R^-1)^T (h k l). Error (std::logic_error):
// det R is not +-1.
IntMat3 miller_action(const IntMat3& R);

// The group generated by the generators: the identity first, then every product
// element * generator not yet listed, elements in list order and generators in their order.
// Error (std::logic_error): more than 48 elements (not a crystallographic point group).
std::vector<IntMat3> close_group(const std::vector<IntMat3>& generators);

// The point-group symbols this module knows, in table order (triclinic to cubic): the 32
// crystallographic groups, trigonal and hexagonal ones in the hexagonal basis, monoclinic ones with
// unique axis b. 32, 3m and -3m are the 321, 3m1 and -3m1 settings (2-fold axes along a1, mirrors
// normal to a1 + a2; as in R-3m on hexagonal axes); 312, 31m and -31m name the other setting
// (pymatgen's -3m is -31m).
std::vector<std::string> point_group_symbols();

// The point group of that symbol, generated from its generators (once per process: a copy of the table's group).
// Error (CrystalError): an unknown symbol (the message lists the known ones).
PointGroup point_group(const std::string& symbol);

// Refuses (CrystalError) a group that does not fit the lattice: an operation that does not keep
// the metric (a hexagonal group on a cubic lattice, a cubic group on a tetragonal one, ...).
void check_group_fits(const PointGroup& group, const CrystalLattice& lat);

// The lattice's holohedry, the largest of m-3m, 6/mmm, 4/mmm, mmm, 2/m that keeps its metric, else -1.
std::string holohedry(const CrystalLattice& lat);

// Whether the cell is exactly cubic (a = b = c, every angle exactly 90): its normals are then the integer indices'
// directions, bit for bit the construction without a cell.
inline bool is_exactly_cubic(const CrystalLattice& lat) {
  return lat.a == lat.b && lat.b == lat.c && lat.alpha == 90.0 && lat.beta == 90.0 && lat.gamma == 90.0;
}

// The images of (h k l) under the group: miller[i] (h k l) for i in group order, duplicates left
// out keeping the first, so the family's own indices come first. Size = order / site symmetry.
std::vector<Hkl> orbit(const PointGroup& group, const Hkl& hkl);

// The crystal of the command line: the lattice of --lattice (none for ""), the group of --point-group
// (none for ""), checked against that lattice or, without one, against cubic:1 (the integer normals).
// The last few crystals settled are remembered (shared by every thread): the same two texts give a copy of the
// same crystal without parsing and checking again.
// Errors (CrystalError): those of parse_lattice, point_group and check_group_fits.
Crystal settle_crystal(const std::string& lattice, const std::string& point_group_symbol);

// Refuses (CrystalError) a filling whose kind does not match the lattice of --lattice: kinds 1-4
// need a cubic lattice, kind 5 a hexagonal one (the filling then takes a, and c, from the lattice).
// Nothing to check when the control file asks for no filling or for an unknown kind (the filling
// stops on that itself).
void check_filling_lattice(const CrystalLattice& lat, const Control& control);

}  // namespace tavex
