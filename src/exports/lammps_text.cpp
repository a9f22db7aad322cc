#include <string>

#include "app/cli.hpp"
#include "exports/exports.hpp"

namespace tavex {

std::string lammps_text(const Model& m, const std::string& element, LengthUnit unit) {
  const Inputs& inputs = m.inputs;
  const Atoms& atoms = m.atoms;
  const double k = angstrom_per_unit(unit);
  const AtomBox box = atom_box(m, unit);
  // read_data skips line 1 whole, but ASE's reader also scans it for header keywords ("... atoms"):
  // the title goes on a '#' comment line of its own, which both drop.
  std::string out = "LAMMPS data file (tavex, lengths in angstrom)\n# ";
  out += ascii_title(inputs.control.title);
  out += "\n\n" + std::to_string(atoms.positions.size()) + " atoms\n1 atom types\n\n";
  const char* axis[3] = {"x", "y", "z"};
  for (int d = 0; d < 3; ++d) {
    out += format_real(box.lo[d]) + " " + format_real(box.hi[d]) + " " + axis[d] + "lo " + axis[d] + "hi\n";
  }
  out += "\nMasses\n\n1 " + format_real(element_mass(element).value_or(1.0)) + "  # " + element + "\n";
  out += "\nAtoms  # atomic\n\n";
  for (size_t r = 0; r < atoms.positions.size(); ++r) {
    const Vec3& p = atoms.positions[atoms.atom_of_row(r)];
    out += std::to_string(r + 1) + " 1 " + format_real(p[0] * k) + " " + format_real(p[1] * k) + " " +
           format_real(p[2] * k) + "\n";
  }
  return out;
}

}  // namespace tavex
