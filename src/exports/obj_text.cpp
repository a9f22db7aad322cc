#include <string>

#include "app/cli.hpp"
#include "exports/cat.hpp"
#include "exports/exports.hpp"

namespace tavex {

std::string obj_text(const Model& m, LengthUnit unit, const std::string& mtl_name) {
  const Inputs& inputs = m.inputs;
  const Planes& planes = m.planes;
  const Polyhedron& s = m.poly;
  std::string out = "# tavex: " + ascii_title(inputs.control.title) + "\n# lengths in " + length_unit_name(unit) + "\n";
  out += "mtllib " + mtl_name + "\n";
  for (const Vec3& v : s.vertices) {
    out += "v " + format_real(v[0]) + " " + format_real(v[1]) + " " + format_real(v[2]) + "\n";
  }
  for (size_t fam = 0; fam < inputs.families.size(); ++fam) {
    bool opened = false;
    for (size_t p = 0; p < s.facets.size(); ++p) {
      if (static_cast<size_t>(planes.planes[p].family) != fam || s.facets[p].polygon.empty()) continue;
      if (!opened) {
        out += "g family_" + std::to_string(fam + 1) + "\n";
        out += "usemtl family_" + std::to_string(fam + 1) + "\n";
        opened = true;
      }
      out += "f";
      for (int v : s.facets[p].polygon) out += cat(" ", std::to_string(v + 1));
      out += "\n";
    }
  }
  return out;
}

}  // namespace tavex
