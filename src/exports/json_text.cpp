#include <cmath>
#include <string>

#include "app/cli.hpp"
#include "app/version.hpp"
#include "tavex/crystal.hpp"
#include "exports/cat.hpp"
#include "exports/exports.hpp"

namespace tavex {

namespace {

std::string num(double x) { return std::isfinite(x) ? format_real(x) : "null"; }

std::string vec(const Vec3& v) { return cat("[", num(v[0]), ", ", num(v[1]), ", ", num(v[2]), "]"); }

std::string ints(const std::array<int, 3>& v) {
  return cat("[", std::to_string(v[0]), ", ", std::to_string(v[1]), ", ", std::to_string(v[2]), "]");
}

const char* lattice_name(int kind) {
  switch (kind) {
    case 1:
      return "sc";
    case 2:
      return "bcc";
    case 3:
      return "fcc";
    case 4:
      return "diamond";
    case 5:
      return "hexagonal";
    default:
      return "unknown";
  }
}

std::string site_fields(const Sites& t, const Inputs& inputs) {
  std::string o = cat(",\n            \"surface\": ", std::to_string(t.surface), ", \"dispersion\": ",
                      num(t.dispersion()), ", \"sites\": {");
  for (int k = 0; k < kSiteKinds; ++k) {
    o += cat(k ? ", " : "", "\"", site_name(static_cast<SiteKind>(k)), "\": ",
             std::to_string(t.by_kind[static_cast<size_t>(k)]));
  }
  o += "},\n            \"by_family\": {";
  for (size_t f = 0; f < t.by_family.size(); ++f) {
    o += cat(f ? ", " : "", json_string(family_name(inputs, static_cast<int>(f))), ": ",
             std::to_string(t.by_family[f]));
  }
  o += "},\n            \"cn_histogram\": [";
  for (size_t k = 0; k < t.cn_histogram.size(); ++k) o += cat(k ? ", " : "", std::to_string(t.cn_histogram[k]));
  o += "]";
  if (t.supported) {
    o += cat(", \"interface\": ", std::to_string(t.interface), ", \"perimeter\": ", std::to_string(t.perimeter));
  }
  return o;
}

}  // namespace

std::string json_text(const Model& m, LengthUnit unit, bool atom_positions, const TwinnedParticle* twinned) {
  const Inputs& inputs = m.inputs;
  const Planes& planes = m.planes;
  const Polyhedron& poly = m.poly;
  const ExactMeasures& s = m.exact;
  const Atoms& atoms = m.atoms;
  const Sites& sites = m.sites;
  const SizeByAtoms& size = m.size;
  // Without a closed surface there is no volume, and nothing that divides by it.
  const auto of_volume = [&](double x) { return poly.closed ? num(x) : std::string("null"); };
  std::string o = "{\n";
  o += "  \"tavex_version\": " + json_string(kVersion) + ",\n";
  o += "  \"length_unit\": " + json_string(length_unit_name(unit)) + ",\n";
  o += "  \"title\": " + json_string(inputs.control.title) + ",\n";

  const Crystal& crystal = inputs.crystal;
  if (crystal.lattice || crystal.group) {
    o += "  \"crystal\": {\"lattice\": ";
    if (const auto& l = crystal.lattice) {
      o += cat("{\"a\": ", num(l->a), ", \"b\": ", num(l->b), ", \"c\": ", num(l->c), ", \"alpha\": ", num(l->alpha),
               ", \"beta\": ", num(l->beta), ", \"gamma\": ", num(l->gamma), ", \"hexagonal\": ",
               is_hexagonal(*l) ? "true" : "false", "}");
    } else {
      o += "null";
    }
    o += ", \"point_group\": " + (crystal.group ? json_string(crystal.group->symbol) : std::string("null")) + "},\n";
  } else {
    o += "  \"crystal\": null,\n";
  }

  // Miller labels of the --lattice cell (four indices on a hexagonal one); cubic:1 without the option.
  const CrystalLattice lattice = inputs.crystal.lattice ? *inputs.crystal.lattice : parse_lattice("");
  o += "  \"families\": [";
  for (size_t k = 0; k < inputs.families.size(); ++k) {
    const Family& f = inputs.families[k];
    const ExactFamily& e = s.families[k];
    o += std::string(k ? "," : "") + "\n    {\"index\": " + std::to_string(k + 1) + ", \"type\": \"" + f.type +
         "\", \"name\": " + json_string(family_name(inputs, static_cast<int>(k))) + ", \"hkl\": " + ints(f.hkl) +
         ", \"label\": " + json_string(miller_label(lattice, f.hkl)) +
         ", \"w\": " + num(f.w) + ", \"code\": " + std::to_string(f.code) +
         ", \"planes\": " + std::to_string(e.planes) + ", \"planes_on_solid\": " + std::to_string(e.planes_on_solid) +
         ", \"area\": " + num(e.area) + ", \"area_fraction\": " + num(e.area_fraction) + ", \"beta\": " + of_volume(e.beta) +
         "}";
  }
  o += "\n  ],\n";

  o += "  \"planes\": [";
  for (size_t p = 0; p < planes.planes.size(); ++p) {
    const Plane& pl = planes.planes[p];
    const ExactFacet& f = s.facets[p];
    const std::vector<int>& polygon = poly.facets[p].polygon;
    std::string verts;
    for (size_t i = 0; i < polygon.size(); ++i) verts += (i ? ", " : "") + std::to_string(polygon[i]);
    o += std::string(p ? "," : "") + "\n    {\"index\": " + std::to_string(p + 1) +
         ", \"family\": " + std::to_string(pl.family + 1) + ", \"type\": \"" + pl.type + "\", \"hkl\": " + ints(pl.hkl) +
         ", \"label\": " + json_string(miller_label(lattice, pl.hkl)) +
         ", \"normal\": " + vec(f.normal) + ", \"w\": " + num(pl.w) + ", \"area\": " + num(f.area) +
         ", \"beta\": " + of_volume(f.beta) + ", \"barycenter\": " + (polygon.empty() ? "null" : vec(f.barycentre)) +
         ", \"vertices\": [" + verts + "]}";
  }
  o += "\n  ],\n";

  o += "  \"vertices\": [";
  for (size_t v = 0; v < poly.vertices.size(); ++v) o += std::string(v ? "," : "") + "\n    " + vec(poly.vertices[v]);
  o += "\n  ],\n";

  o += "  \"edges\": [";
  for (size_t e = 0; e < poly.edges.size(); ++e) {
    o += std::string(e ? ", " : "") + (e % 8 == 0 ? "\n    " : "") + "[" + std::to_string(poly.edges[e][0]) + ", " +
         std::to_string(poly.edges[e][1]) + "]";
  }
  o += "\n  ],\n";

  o += "  \"solid\": {\"closed\": " + std::string(poly.closed ? "true" : "false") +
       ", \"faces\": " + std::to_string(poly.facet_count) + ", \"edges\": " + std::to_string(poly.edges.size()) +
       ", \"vertices\": " + std::to_string(poly.vertices.size()) + ",\n            \"area\": " + num(s.area) +
       ", \"volume\": " + of_volume(s.volume) + ", \"surface_energy\": " + num(s.surface_energy) +
       ", \"weighted_surface_energy\": " + num(s.weighted_surface_energy) + ",\n            \"anisotropy\": " +
       num(s.anisotropy) + ", \"shape_factor\": " + of_volume(s.shape_factor) +
       ", \"effective_radius\": " + of_volume(s.effective_radius) + ", \"edge_length\": " + num(s.edge_length) +
       "},\n";

  if (s.base) {
    o += "  \"base\": {\"plane\": " + std::to_string(planes.base + 1) + ", \"height\": " + num(s.base->height) +
         ", \"height_above_base\": " + num(s.base->height_above_base) + ", \"base_area\": " + num(s.base->base_area) +
         ", \"aspect_ratio\": " + num(s.base->aspect_ratio) + "},\n";
  } else {
    o += "  \"base\": null,\n";
  }

  if (twinned) o += twinned_json(*twinned);

  if (atoms.filled) {
    o += "  \"atoms\": {\"lattice\": " + json_string(lattice_name(atoms.lattice.kind)) +
         ", \"lattice_constant\": " + num(atoms.lattice.a);
    if (atoms.lattice.kind == 5) o += ", \"c\": " + num(atoms.lattice.c);
    o += ", \"count\": " + std::to_string(atoms.positions.size());
    if (size.target > 0) {
      o += cat(", \"size\": {\"target\": ", std::to_string(size.target), ", \"factor\": ", num(size.factor),
               ", \"count\": ", std::to_string(size.count), "}");
    }
    if (sites.analysed) o += site_fields(sites, inputs);
    if (atom_positions) {
      o += ", \"positions\": [";
      for (size_t r = 0; r < atoms.positions.size(); ++r) {
        o += std::string(r ? ", " : "") + (r % 4 == 0 ? "\n    " : "") + vec(atoms.positions[atoms.atom_of_row(r)]);
      }
      o += "\n  ]";
    }
    o += "}\n";
  } else {
    o += "  \"atoms\": null\n";
  }
  o += "}\n";
  return o;
}

}  // namespace tavex
