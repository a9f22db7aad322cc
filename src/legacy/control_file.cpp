#include <string_view>

#include "legacy/legacy.hpp"
#include "io/errors.hpp"
#include "io/free_format.hpp"
#include "io/free_reader.hpp"

namespace tavex {

namespace {

// The name without its blank padding, as it is opened.
std::string trimmed(const std::string& padded) {
  const size_t end = padded.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : padded.substr(0, end + 1);
}

}  // namespace

std::string padded_name(const std::string& name) {
  return name.size() >= kNameLength ? name : name + std::string(kNameLength - name.size(), ' ');
}

Control read_control_file(const OutputDir& dir, TextOut& console) {
  using F = FreeReader;
  Control c;
  std::string name(kNameLength, ' ');
  {
    FreeReader r(dir.path("Input_TAVEX.input"), "Input_TAVEX.input");
    std::string_view title;
    if (!r.next_line(title)) r.read({});  // the end of the file, reported as a read of line 1 reports it
    c.title = std::string(title);
    r.read({F::file_name(name, kNameLength, "the facet file name")});
    r.read({F::integer(c.modulus_mode, "l_modulus_normals"), F::finite_real(c.modulus_factor, "factor_modulus")});
    r.read({F::integer(c.do_atomistic, "l_do_atomistic")});
    r.read({F::integer(c.lattice_kind, "type_lattice")});
    r.read({F::finite_real(c.lattice_constant, "lattice_const")});
    r.read({F::integer(c.sort_atoms, "l_sort_atomistic")});
    r.read({F::integer(c.edge_segments, "num_equal_segments_by_points")});
  }
  c.facet_file = trimmed(name);

  TextOut& o = console;
  free_line(o, "-----> Input file for facet is «", name, "»");
  free_line(o, "-----> NOTE: If the name is not completely read:");
  free_line(o, "       open module -> search name_file_facet -> change length -> recompile ");
  free_line(o, "-----> l_modulus_normals, factor_modulus = ", c.modulus_mode, c.modulus_factor);
  if (c.modulus_mode == 1) {
    if (!(c.modulus_factor > 0.0)) throw Stop("Error: factor_modulus MUST be > 0 in Input_TAVEX.input");
    free_line(o, "      ==> w =", c.modulus_factor, " x  1/sqrt(h^2+k^2+l^2)  for all");
    free_line(o, "      ==> the file '", name, "' will be OVERWRITTEN");
  } else if (c.modulus_mode == 0) {
    free_line(o, "      ==> w read from the file '", name, "'");
  } else {
    throw Stop("ERROR: l_modulus_normals = 0 or 1 in 'Input_TAVEX.input'");
  }
  return c;
}

}  // namespace tavex
