#pragma once
// What a run starts from: the control values, the facet families and the crystal, as plain values; and the
// checks that turn a family as written into one the construction takes.
#include <string>
#include <vector>

#include "tavex/crystal.hpp"
#include "tavex/vec3.hpp"

namespace tavex {

// The control values (the legacy control file holds one per line).
struct Control {
  std::string title;            // a title (line 1 of the control file), as written
  std::string facet_file;       // where the families come from, as errors name it (line 2 of the control file)
  int modulus_mode = 0;         // l_modulus_normals: 0 w as given, 1 w = modulus_factor * d_hkl for every family
  double modulus_factor = 0.0;  // factor_modulus
  int do_atomistic = 0;         // l_do_atomistic: 0 off, otherwise fill the solid with atoms
  int lattice_kind = 0;         // type_lattice: 1 sc, 2 bcc, 3 fcc, 4 diamond, 5 simple hexagonal
  double lattice_constant = 0;  // lattice_const (a), in the input's length unit
  int sort_atoms = 0;           // l_sort_atomistic: 0 lattice order, otherwise by falling z
  int edge_segments = 0;        // num_equal_segments_by_points: edge divisions of the point cloud
};

// A facet family as written: the fields of one line of the facet family file.
struct FamilyInput {
  char type = 'S';      // 'S' an ordinary facet, 'B' a base facet the solid stands on (it keeps the other side)
  Hkl hkl{};            // Miller indices
  char marker = 'w';    // 'w': value is w; 'b': value is the distance of the plane's trace in the xy plane from
                        // the z axis, converted to w
  double value = 0.0;   // w or b, in the input's length unit (or a surface energy: w is proportional to it)
  int code = 1;         // the multiplicity code (1, 2, 4, 0, -1), unless a point group expands the family
};

// A family ready for the construction.
struct Family {
  char type = 'S';             // type_surf_letti: 'S' or 'B'
  Hkl hkl{};                   // normali_letti: Miller indices as given
  double w = 0.0;              // esup_letti: distance of the planes from the origin (after b conversion / mode 1)
  int code = 0;                // volte: multiplicity code as given
  int rule = 0;                // codice: the expansion rule the code and the index pattern select (1, 2, 4,
                               // 93..95, 11, 14, 103..105); 0 for an S family under a point group (its orbit)
  int plane_count = 0;         // gruppi: planes the family expands into
};

// Every input of a construction.
struct Inputs {
  Crystal crystal;               // the cell and point group (both optional)
  Control control;
  std::vector<Family> families;  // in order; family k of the legacy files is families[k - 1]
};

// The largest magnitude of a Miller index: the integer cross products and norms of the search must fit 32 bits.
inline constexpr int kLargestIndex = 32767;

// The message for an index beyond kLargestIndex, for readers that refuse it before it is narrowed to an int:
// "the index I of family K is too large (at most 32767 in magnitude)".
std::string index_too_large(long long index, int family);

// Checks family `f` (the family's 1-based `number`, given on line `line` of `control.facet_file` for the
// messages; line 0: no line) and settles its w: mode 1 of `control` sets w = modulus_factor * d_hkl (d_hkl of
// `crystal`'s cell, 1/|hkl| without one), a 'b' value becomes w = b |n_xy| (n the Cartesian unit normal).
// Returns the family with type, hkl, w and code set (rule and plane_count are classify_family's).
// Errors (InputError, naming the value, the family and the line, with the Reason of each check): a negative
// value (negative_value), a type other than S or B (type_letter), all-zero indices (zero_indices), an index beyond
// kLargestIndex (index_too_large), 'b' on a (0 0 l) family (b_without_trace), a marker other than w or b (marker).
Family settle_family(const FamilyInput& f, const Control& control, const Crystal& crystal, int number, int line);

// Sets family.rule and family.plane_count: the group's orbit for an S family when `crystal` has a point group,
// else the rule its multiplicity code and index pattern select.
// Errors: InputError (Reason multiplicity_code) for a code other than 1, 2, 4, 0, -1.
void classify_family(Family& family, const Crystal& crystal, int number, int line, const std::string& file);

// Whether family `f`'s (h k) pattern makes its code 0 or -1 family an (n n l) one (the legacy dialogue names the
// base planes counted so far after such a family).
bool is_nnl_family(const Family& f);

// A family's unique display name: "<type> h k l", with " #k" (its 1-based index) appended when an earlier family
// has the same type and indices.
std::string family_name(const Inputs& inputs, int family);

// Refuses families whose values would make a plane's right-hand side, a meeting point of three planes or a value
// of the inside test overflow to infinity: InputError naming the worst family's value and line (families are on
// lines 2, 3, ... of `control.facet_file`).
void check_families_finite(const Inputs& inputs);

}  // namespace tavex
