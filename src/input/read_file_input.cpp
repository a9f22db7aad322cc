#include "input/input.hpp"
#include "textio/errors.hpp"
#include "textio/free_format.hpp"
#include "textio/free_reader.hpp"

namespace tavex {

void read_file_input(Variables& v) {
  using F = FreeReader;
  {
    FreeReader r(v.path("Input_TAVEX.input"), "Input_TAVEX.input");
    r.read({});
    r.read({F::file_name(v.name_file_facet, kNameLength, "the facet file name")});
    r.read({F::integer(v.l_modulus_normals, "l_modulus_normals"), F::finite_real(v.factor_modulus, "factor_modulus")});
    r.read({F::integer(v.l_do_atomistic, "l_do_atomistic")});
    r.read({F::integer(v.type_lattice, "type_lattice")});
    r.read({F::finite_real(v.lattice_const, "lattice_const")});
    r.read({F::integer(v.l_sort_atomistic, "l_sort_atomistic")});
    r.read({F::integer(v.num_equal_segments_by_points, "num_equal_segments_by_points")});
  }

  OutFile& o = v.console;
  const std::string& name = v.name_file_facet;
  free_line(o, "-----> Input file for facet is «", name, "»");
  free_line(o, "-----> NOTE: If the name is not completely read:");
  free_line(o, "       open module -> search name_file_facet -> change length -> recompile ");
  free_line(o, "-----> l_modulus_normals, factor_modulus = ", v.l_modulus_normals, v.factor_modulus);
  if (v.l_modulus_normals == 1) {
    if (!(v.factor_modulus > 0.0)) throw Stop("Error: factor_modulus MUST be > 0 in Input_TAVEX.input");
    free_line(o, "      ==> w =", v.factor_modulus, " x  1/sqrt(h^2+k^2+l^2)  for all");
    free_line(o, "      ==> the file '", name, "' will be OVERWRITTEN");
  } else if (v.l_modulus_normals == 0) {
    free_line(o, "      ==> w read from the file '", name, "'");
  } else {
    throw Stop("ERROR: l_modulus_normals = 0 or 1 in 'Input_TAVEX.input'");
  }
}

}  // namespace tavex
