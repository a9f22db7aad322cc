#include <string>

#include "app/cli.hpp"
#include "exports/cat.hpp"
#include "exports/exports.hpp"

namespace tavex {

std::string xyz_text(const Model& m, const std::string& element, LengthUnit unit) {
  const Inputs& inputs = m.inputs;
  const Atoms& atoms = m.atoms;
  const Sites& sites = m.sites;
  const double k = angstrom_per_unit(unit);
  const AtomBox box = atom_box(m, unit);
  // The comment line is key=value pairs: the title goes in quotes with '"' and '\' escaped, and a
  // control character, which would break the line, as a blank.
  std::string title;
  for (const char c : utf8_title(inputs.control.title)) {
    if (c == '"' || c == '\\') title += '\\';
    title += c;
  }
  std::string out = std::to_string(atoms.positions.size()) + "\n";
  out += "Lattice=\"" + format_real(box.hi[0] - box.lo[0]) + " 0 0 0 " + format_real(box.hi[1] - box.lo[1]) +
         " 0 0 0 " + format_real(box.hi[2] - box.lo[2]) + "\" Origin=\"" + format_real(box.lo[0]) + " " +
         format_real(box.lo[1]) + " " + format_real(box.lo[2]) +
         "\" Properties=species:S:1:pos:R:3" +
         (sites.analysed ? ":cn:I:1:site:S:1" : "") + " pbc=\"F F F\" title=\"" + title + "\"\n";
  for (size_t r = 0; r < atoms.positions.size(); ++r) {
    const size_t i = atoms.atom_of_row(r);
    const Vec3& p = atoms.positions[i];
    out += element + " " + format_real(p[0] * k) + " " + format_real(p[1] * k) + " " + format_real(p[2] * k);
    if (sites.analysed) out += cat(" ", std::to_string(sites.cn[i]), " ", site_name(sites.kind[i]));
    out += "\n";
  }
  return out;
}

}  // namespace tavex
