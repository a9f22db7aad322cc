#include <algorithm>
#include <cmath>
#include <string>

#include "app/cli.hpp"
#include "exports/exports.hpp"
#include "tavex/vec3.hpp"

namespace tavex {

std::string geo_text(const Model& m, LengthUnit unit) {
  const Polyhedron& s = m.poly;
  std::string out = "// tavex: " + ascii_title(m.inputs.control.title) + "\n// lengths in " + length_unit_name(unit) + "\n";
  // Mesh size: a fifth of the shortest edge, so that every facet gets a few elements across.
  double shortest = 0.0;
  for (size_t e = 0; e < s.edges.size(); ++e) {
    const double len = norm(sub(s.vertices[s.edges[e][1]], s.vertices[s.edges[e][0]]));
    shortest = e == 0 ? len : std::min(shortest, len);
  }
  out += "lc = " + format_real(shortest / 5.0) + ";\n";
  for (size_t v = 0; v < s.vertices.size(); ++v) {
    out += "Point(" + std::to_string(v + 1) + ") = {" + format_real(s.vertices[v][0]) + ", " +
           format_real(s.vertices[v][1]) + ", " + format_real(s.vertices[v][2]) + ", lc};\n";
  }
  for (size_t e = 0; e < s.edges.size(); ++e) {
    out += "Line(" + std::to_string(e + 1) + ") = {" + std::to_string(s.edges[e][0] + 1) + ", " +
           std::to_string(s.edges[e][1] + 1) + "};\n";
  }
  std::vector<int> surface(s.facets.size(), 0);  // gmsh surface number of each plane's facet
  int next = 0;
  for (size_t p = 0; p < s.facets.size(); ++p) {
    const std::vector<int>& poly = s.facets[p].polygon;
    if (poly.empty()) continue;
    surface[p] = ++next;
    out += "Curve Loop(" + std::to_string(next) + ") = {";
    for (size_t i = 0; i < poly.size(); ++i) {
      const int a = poly[i], b = poly[(i + 1) % poly.size()];
      const std::array<int, 2> key{std::min(a, b), std::max(a, b)};
      const auto it = std::lower_bound(s.edges.begin(), s.edges.end(), key);
      const long line = (it - s.edges.begin()) + 1;
      out += (i ? ", " : "") + std::to_string(a < b ? line : -line);
    }
    out += "};\nPlane Surface(" + std::to_string(next) + ") = {" + std::to_string(next) + "};\n";
  }
  if (s.closed) {
    out += "Surface Loop(1) = {";
    for (int k = 1; k <= next; ++k) out += (k > 1 ? ", " : "") + std::to_string(k);
    out += "};\nVolume(1) = {1};\n";
  } else {
    out += "// The facets do not close a solid: no Surface Loop and no Volume.\n";
  }
  for (size_t fam = 0; fam < m.inputs.families.size(); ++fam) {
    std::string list;
    for (size_t p = 0; p < s.facets.size(); ++p) {
      if (surface[p] && static_cast<size_t>(m.planes.planes[p].family) == fam) {
        list += (list.empty() ? "" : ", ") + std::to_string(surface[p]);
      }
    }
    if (list.empty()) continue;  // a family without a facet on the solid has no surface to name
    out += "Physical Surface(\"" + family_name(m.inputs, static_cast<int>(fam)) + "\", " + std::to_string(fam + 1) +
           ") = {" + list + "};\n";
  }
  if (s.closed) out += "Physical Volume(\"solid\", " + std::to_string(m.inputs.families.size() + 1) + ") = {1};\n";
  return out;
}

}  // namespace tavex
