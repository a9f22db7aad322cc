#include <algorithm>
#include <cmath>
#include <string>

#include "app/cli.hpp"
#include "exports/exports.hpp"
#include "tavex/vec3.hpp"

namespace tavex {

namespace {

std::string number_list(const std::vector<int>& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + std::to_string(v[i]);
  return out;
}

}  // namespace

namespace {

double shortest_line(const GeoShape& g) {
  double shortest = 0.0;
  for (size_t e = 0; e < g.lines.size(); ++e) {
    const double len = norm(sub(g.points[g.lines[e][1]], g.points[g.lines[e][0]]));
    shortest = e == 0 ? len : std::min(shortest, len);
  }
  return shortest;
}

}  // namespace

std::string geo_text(const GeoShape& g) {
  std::string out = "// tavex: " + ascii_title(g.title) + "\n// lengths in " + length_unit_name(g.unit) + "\n";
  out += "lc = " + format_real(g.mesh_size) + ";\n";
  for (size_t v = 0; v < g.points.size(); ++v) {
    out += "Point(" + std::to_string(v + 1) + ") = {" + format_real(g.points[v][0]) + ", " +
           format_real(g.points[v][1]) + ", " + format_real(g.points[v][2]) + ", lc};\n";
  }
  for (size_t e = 0; e < g.lines.size(); ++e) {
    out += "Line(" + std::to_string(e + 1) + ") = {" + std::to_string(g.lines[e][0] + 1) + ", " +
           std::to_string(g.lines[e][1] + 1) + "};\n";
  }
  for (size_t k = 0; k < g.surfaces.size(); ++k) {
    const std::vector<int>& poly = g.surfaces[k];
    const std::string n = std::to_string(k + 1);
    out += "Curve Loop(" + n + ") = {";
    for (size_t i = 0; i < poly.size(); ++i) {
      const int a = poly[i], b = poly[(i + 1) % poly.size()];
      const std::array<int, 2> key{std::min(a, b), std::max(a, b)};
      const auto it = std::lower_bound(g.lines.begin(), g.lines.end(), key);
      const long line = (it - g.lines.begin()) + 1;
      out += (i ? ", " : "") + std::to_string(a < b ? line : -line);
    }
    out += "};\nPlane Surface(" + n + ") = {" + n + "};\n";
  }
  if (g.volumes.empty()) out += "// The facets do not close a solid: no Surface Loop and no Volume.\n";
  for (size_t v = 0; v < g.volumes.size(); ++v) {
    const std::string n = std::to_string(v + 1);
    out += "Surface Loop(" + n + ") = {" + number_list(g.volumes[v]) + "};\nVolume(" + n + ") = {" + n + "};\n";
  }
  for (const GeoGroup& s : g.surface_groups)
    out += "Physical Surface(\"" + s.name + "\", " + std::to_string(s.id) + ") = {" + number_list(s.members) + "};\n";
  for (const GeoGroup& s : g.volume_groups)
    out += "Physical Volume(\"" + s.name + "\", " + std::to_string(s.id) + ") = {" + number_list(s.members) + "};\n";
  return out;
}

namespace {

// The model's facets (the planes that carry one, in plane order) with a physical surface per family that has one.
GeoShape facet_shape(const Model& m) {
  const Polyhedron& s = m.poly;
  GeoShape g;
  g.title = m.inputs.control.title;
  g.points = s.vertices;
  g.lines = s.edges;
  std::vector<int> surface(s.facets.size(), 0);  // gmsh surface number of each plane's facet
  for (size_t p = 0; p < s.facets.size(); ++p) {
    if (s.facets[p].polygon.empty()) continue;
    g.surfaces.push_back(s.facets[p].polygon);
    surface[p] = static_cast<int>(g.surfaces.size());
  }
  for (size_t fam = 0; fam < m.inputs.families.size(); ++fam) {
    GeoGroup group{family_name(m.inputs, static_cast<int>(fam)), static_cast<int>(fam) + 1, {}};
    for (size_t p = 0; p < s.facets.size(); ++p)
      if (surface[p] && static_cast<size_t>(m.planes.planes[p].family) == fam) group.members.push_back(surface[p]);
    // A family without a facet on the solid has no surface to name.
    if (!group.members.empty()) g.surface_groups.push_back(std::move(group));
  }
  return g;
}

}  // namespace

std::string geo_text(const Model& m, LengthUnit unit) {
  GeoShape g = facet_shape(m);
  g.unit = unit;
  // A fifth of the shortest edge, so that every facet gets a few elements across.
  g.mesh_size = shortest_line(g) / 5.0;
  if (m.poly.closed) {
    std::vector<int> all(g.surfaces.size());
    for (size_t k = 0; k < all.size(); ++k) all[k] = static_cast<int>(k) + 1;
    g.volumes.push_back(all);
    g.volume_groups.push_back({"solid", static_cast<int>(m.inputs.families.size()) + 1, {1}});
  }
  return geo_text(g);
}

std::string twinned_geo_text(const TwinnedParticle& p, LengthUnit unit) {
  GeoShape g = facet_shape(p.surface);
  g.unit = unit;
  const int faces = static_cast<int>(g.surfaces.size());
  g.points.insert(g.points.end(), p.interior_vertices.begin(), p.interior_vertices.end());
  // The twin boundaries' sides inside the particle (the axis, the centre's rows) are lines as well.
  for (const TwinBoundary& b : p.twin_boundaries) {
    g.surfaces.push_back(b.polygon);
    for (size_t i = 0; i < b.polygon.size(); ++i) {
      const int a = b.polygon[i], c = b.polygon[(i + 1) % b.polygon.size()];
      g.lines.push_back({std::min(a, c), std::max(a, c)});
    }
  }
  std::sort(g.lines.begin(), g.lines.end());
  g.lines.erase(std::unique(g.lines.begin(), g.lines.end()), g.lines.end());
  // A fifth of the shortest edge, but at least a fortieth of the particle's size: a twin energy gives the tips and
  // vertices facets far smaller than the rest, which get one element across.
  double size = 0.0;
  for (const Vec3& x : g.points) size = std::max(size, norm(x));
  g.mesh_size = std::max(shortest_line(g) / 5.0, size / 20.0);
  const int families = static_cast<int>(p.surface.inputs.families.size());
  GeoGroup twins{"twin boundaries", families + 1, {}};
  for (size_t b = 0; b < p.twin_boundaries.size(); ++b) twins.members.push_back(faces + static_cast<int>(b) + 1);
  if (!twins.members.empty()) g.surface_groups.push_back(twins);
  if (p.surface.poly.closed) {
    // A segment's loop: its faces, seen from outside, and its twin boundaries, the second segment's reversed.
    g.volumes.assign(p.segments.size(), {});
    for (int f = 0; f < faces; ++f) g.volumes[static_cast<size_t>(p.faces[static_cast<size_t>(f)].segment)].push_back(f + 1);
    for (size_t b = 0; b < p.twin_boundaries.size(); ++b) {
      const int n = faces + static_cast<int>(b) + 1;
      g.volumes[static_cast<size_t>(p.twin_boundaries[b].segments[0])].push_back(n);
      g.volumes[static_cast<size_t>(p.twin_boundaries[b].segments[1])].push_back(-n);
    }
    for (size_t k = 0; k < p.segments.size(); ++k)
      g.volume_groups.push_back({"segment " + std::to_string(k + 1), families + 2 + static_cast<int>(k),
                                 {static_cast<int>(k) + 1}});
  }
  return geo_text(g);
}

}  // namespace tavex
