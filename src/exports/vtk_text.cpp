#include <string>

#include "app/cli.hpp"
#include "exports/cat.hpp"
#include "exports/exports.hpp"

namespace tavex {

std::string vtk_text(const Model& m, LengthUnit unit) {
  const Inputs& inputs = m.inputs;
  const Planes& planes = m.planes;
  const Polyhedron& s = m.poly;
  const int faces = s.facet_count;
  // The second line is a title of at most 255 characters.
  std::string title = std::string("tavex (lengths in ") + length_unit_name(unit) + "): " + ascii_title(inputs.control.title);
  if (title.size() > 255) title.resize(255);
  std::string out = "# vtk DataFile Version 3.0\n" + title + "\nASCII\nDATASET POLYDATA\n";
  out += "POINTS " + std::to_string(s.vertices.size()) + " double\n";
  for (const Vec3& v : s.vertices) {
    out += format_real(v[0]) + " " + format_real(v[1]) + " " + format_real(v[2]) + "\n";
  }
  size_t size = 0;
  for (const Facet& f : s.facets) {
    if (!f.polygon.empty()) size += 1 + f.polygon.size();
  }
  out += "POLYGONS " + std::to_string(faces) + " " + std::to_string(size) + "\n";
  for (const Facet& f : s.facets) {
    if (f.polygon.empty()) continue;
    out += std::to_string(f.polygon.size());
    for (int v : f.polygon) out += cat(" ", std::to_string(v));
    out += "\n";
  }
  if (faces == 0) return out;
  // Field arrays, not SCALARS: a legacy reader loads every field array by default.
  out += "CELL_DATA " + std::to_string(faces) + "\nFIELD FieldData 5\n";
  const auto column = [&](const char* name, const char* type, auto value) {
    out += std::string(name) + " 1 " + std::to_string(faces) + " " + type + "\n";
    for (size_t p = 0; p < s.facets.size(); ++p) {
      if (!s.facets[p].polygon.empty()) out += value(p) + "\n";
    }
  };
  column("family", "int", [&](size_t p) { return std::to_string(planes.planes[p].family + 1); });
  column("plane", "int", [&](size_t p) { return std::to_string(p + 1); });
  column("area", "double", [&](size_t p) { return format_real(m.exact.facets[p].area); });
  column("beta", "double", [&](size_t p) { return format_real(m.exact.facets[p].beta); });
  column("w", "double", [&](size_t p) { return format_real(planes.planes[p].w); });
  return out;
}

}  // namespace tavex
