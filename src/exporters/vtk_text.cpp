/*
 * Writes the solid as a legacy ASCII VTK polygon dataset: points, polygons, then five values per
 * polygon. Planes without a facet are skipped in each part, so s.faces must equal the number of
 * facets with a non-empty polygon.
 */
#include <string>

#include "exporters/cat.hpp"
#include "exporters/exporters.hpp"

namespace tavex {

std::string vtk_text(const ExactSolid& s, const Inputs& inputs, const Planes& planes) {
  // The second line is a title of at most 255 characters.
  std::string title = "tavex: " + inputs.control.title;
  if (title.size() > 255) title.resize(255);
  for (char& c : title) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  std::string out = "# vtk DataFile Version 3.0\n" + title + "\nASCII\nDATASET POLYDATA\n";
  out += "POINTS " + std::to_string(s.vertices.size()) + " double\n";
  for (const Vec3& v : s.vertices) {
    out += format_real(v[0]) + " " + format_real(v[1]) + " " + format_real(v[2]) + "\n";
  }
  // VTK wants the total count of integers in the polygon list, where each polygon takes one for
  // its length plus one per vertex. Six squares need 6 * (1 + 4) = 30.
  size_t size = 0;
  for (const ExactFacet& f : s.facets) {
    if (!f.polygon.empty()) size += 1 + f.polygon.size();
  }
  out += "POLYGONS " + std::to_string(s.faces) + " " + std::to_string(size) + "\n";
  for (const ExactFacet& f : s.facets) {
    if (f.polygon.empty()) continue;
    out += std::to_string(f.polygon.size());
    for (int v : f.polygon) out += cat(" ", std::to_string(v));
    out += "\n";
  }
  if (s.faces == 0) return out;
  // Field arrays, not SCALARS: a legacy reader loads every field array by default.
  out += "CELL_DATA " + std::to_string(s.faces) + "\nFIELD FieldData 5\n";
  // Appends one field array. It walks the facets in the order of the polygon list and skips the
  // same empty ones, so that value n belongs to polygon n. The number of calls must equal the 5 in
  // the FIELD line.
  const auto column = [&](const char* name, const char* type, auto value) {
    out += std::string(name) + " 1 " + std::to_string(s.faces) + " " + type + "\n";
    for (size_t p = 0; p < s.facets.size(); ++p) {
      if (!s.facets[p].polygon.empty()) out += value(p) + "\n";
    }
  };
  column("family", "int", [&](size_t p) { return std::to_string(planes.planes[p].family + 1); });
  column("plane", "int", [&](size_t p) { return std::to_string(p + 1); });
  column("area", "double", [&](size_t p) { return format_real(s.facets[p].area); });
  column("beta", "double", [&](size_t p) { return format_real(s.facets[p].beta); });
  column("w", "double", [&](size_t p) { return format_real(planes.planes[p].w); });
  return out;
}

}  // namespace tavex
