#pragma once
// The run's inputs as read: the control file and the facet families.
#include <array>
#include <string>
#include <vector>

#include "model/crystal.hpp"

namespace tavex {

// Input_TAVEX.input, one field per value.
struct Control {
  std::string title;            // line 1, as written (without the line end)
  std::string facet_file;       // line 2 (name_file_facet), the name as read, without trailing blanks
  int modulus_mode = 0;         // l_modulus_normals: 0 w from the file, 1 w = factor / |n|
  double modulus_factor = 0.0;  // factor_modulus
  int do_atomistic = 0;         // l_do_atomistic: 0 off, otherwise fill the solid with atoms
  int lattice_kind = 0;         // type_lattice: 1 sc, 2 bcc, 3 fcc, 4 diamond, 5 simple hexagonal
  double lattice_constant = 0;  // lattice_const (a), in the input's length unit
  int sort_atoms = 0;           // l_sort_atomistic: 0 lattice order, otherwise by falling z
  int edge_segments = 0;        // num_equal_segments_by_points
};

// One line of the facet family file.
struct Family {
  char type = 'S';             // type_surf_letti: 'S' ordinary facet, 'B' base facet
  std::array<int, 3> hkl{};    // normali_letti: Miller indices as read
  double w = 0.0;              // esup_letti: distance of the planes from the origin (after b conversion / mode 1)
  int code = 0;                // volte: multiplicity code as read (1, 2, 4, 0, -1)
  int rule = 0;                // codice: the expansion rule the code and the index pattern select (1, 2, 4, 93..95,
                               // 11, 14, 103..105); 0 for an S family under --point-group (the group's orbit)
  int plane_count = 0;         // gruppi: planes the family expands into
};

struct Inputs {
  Crystal crystal;  // --lattice and --point-group, parsed before anything is read
  Control control;
  std::vector<Family> families;  // file order; family k of the files is families[k - 1]
};

}  // namespace tavex
