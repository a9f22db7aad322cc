#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "app/cli.hpp"
#include "app/version.hpp"
#include "tavex/crystal.hpp"
#include "exports/exports.hpp"

namespace tavex {

namespace {

// The summary's text, appended piece by piece into one string (a batch run writes one per record). The literal
// pieces carry the layout, and hold no blank inside a JSON string: on one line, their blanks and newlines are left
// out. Every other piece (strings, names, numbers) is written as it is.
class JsonOut {
 public:
  JsonOut(size_t reserve, bool one_line) : one_line_(one_line) { s_.reserve(reserve); }
  JsonOut& operator<<(const char* literal) {
    if (!one_line_) {
      s_.append(literal);
      return *this;
    }
    for (const char* p = literal; *p; ++p) {
      if (*p != ' ' && *p != '\n') s_.push_back(*p);
    }
    return *this;
  }
  JsonOut& operator<<(const std::string& text) {
    s_.append(text);
    return *this;
  }
  JsonOut& operator<<(char c) {
    s_.push_back(c);
    return *this;
  }
  // A real in its shortest round-trip form; a value that is not finite is null.
  void num(double x) {
    if (!std::isfinite(x)) {
      s_.append("null");
      return;
    }
    char b[32];
    s_.append(b, static_cast<size_t>(shortest_real(b, x) - b));
  }
  void integer(long long v) {
    char b[24];
    s_.append(b, static_cast<size_t>(std::to_chars(b, b + sizeof b, v).ptr - b));
  }
  void vec(const Vec3& v) {
    s_.push_back('[');
    num(v[0]);
    *this << ", ";
    num(v[1]);
    *this << ", ";
    num(v[2]);
    s_.push_back(']');
  }
  void ints(const std::array<int, 3>& v) {
    s_.push_back('[');
    integer(v[0]);
    *this << ", ";
    integer(v[1]);
    *this << ", ";
    integer(v[2]);
    s_.push_back(']');
  }
  std::string take() { return std::move(s_); }

 private:
  bool one_line_;
  std::string s_;
};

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

void site_fields(JsonOut& o, const Sites& t, const Inputs& inputs) {
  o << ",\n            \"surface\": ";
  o.integer(t.surface);
  o << ", \"dispersion\": ";
  o.num(t.dispersion());
  o << ", \"sites\": {";
  for (int k = 0; k < kSiteKinds; ++k) {
    o << (k ? ", " : "") << "\"" << std::string(site_name(static_cast<SiteKind>(k))) << "\": ";
    o.integer(t.by_kind[static_cast<size_t>(k)]);
  }
  o << "},\n            \"by_family\": {";
  for (size_t f = 0; f < t.by_family.size(); ++f) {
    o << (f ? ", " : "") << json_string(family_name(inputs, static_cast<int>(f))) << ": ";
    o.integer(t.by_family[f]);
  }
  o << "},\n            \"cn_histogram\": [";
  for (size_t k = 0; k < t.cn_histogram.size(); ++k) {
    o << (k ? ", " : "");
    o.integer(t.cn_histogram[k]);
  }
  o << "]";
  if (t.supported) {
    o << ", \"interface\": ";
    o.integer(t.interface);
    o << ", \"perimeter\": ";
    o.integer(t.perimeter);
  }
}

}  // namespace

std::string json_text(const Model& m, LengthUnit unit, bool atom_positions, bool one_line) {
  const Inputs& inputs = m.inputs;
  const Planes& planes = m.planes;
  const Polyhedron& poly = m.poly;
  const ExactMeasures& s = m.exact;
  const Atoms& atoms = m.atoms;
  const Sites& sites = m.sites;
  const SizeByAtoms& size = m.size;
  JsonOut o(4096 + 400 * planes.planes.size() + 80 * poly.vertices.size() +
            (atom_positions ? 80 * atoms.positions.size() : 0),
            one_line);
  // Without a closed surface there is no volume, and nothing that divides by it.
  const auto of_volume = [&](double x) {
    if (poly.closed)
      o.num(x);
    else
      o << "null";
  };
  o << "{\n";
  o << "  \"tavex_version\": " << json_string(kVersion) << ",\n";
  o << "  \"length_unit\": " << json_string(length_unit_name(unit)) << ",\n";
  o << "  \"title\": " << json_string(inputs.control.title) << ",\n";

  const Crystal& crystal = inputs.crystal;
  if (crystal.lattice || crystal.group) {
    o << "  \"crystal\": {\"lattice\": ";
    if (const auto& l = crystal.lattice) {
      o << "{\"a\": ";
      o.num(l->a);
      o << ", \"b\": ";
      o.num(l->b);
      o << ", \"c\": ";
      o.num(l->c);
      o << ", \"alpha\": ";
      o.num(l->alpha);
      o << ", \"beta\": ";
      o.num(l->beta);
      o << ", \"gamma\": ";
      o.num(l->gamma);
      o << ", \"hexagonal\": " << (is_hexagonal(*l) ? "true" : "false") << "}";
    } else {
      o << "null";
    }
    o << ", \"point_group\": " << (crystal.group ? json_string(crystal.group->symbol) : std::string("null")) << "},\n";
  } else {
    o << "  \"crystal\": null,\n";
  }

  // Miller labels of the --lattice cell (four indices on a hexagonal one); cubic:1 without the option.
  const CrystalLattice lattice = inputs.crystal.lattice ? *inputs.crystal.lattice : parse_lattice("");
  o << "  \"families\": [";
  for (size_t k = 0; k < inputs.families.size(); ++k) {
    const Family& f = inputs.families[k];
    const ExactFamily& e = s.families[k];
    o << (k ? "," : "") << "\n    {\"index\": ";
    o.integer(static_cast<long long>(k) + 1);
    o << ", \"type\": \"" << f.type << "\", \"name\": " << json_string(family_name(inputs, static_cast<int>(k)))
      << ", \"hkl\": ";
    o.ints(f.hkl);
    o << ", \"label\": " << json_string(miller_label(lattice, f.hkl)) << ", \"w\": ";
    o.num(f.w);
    o << ", \"code\": ";
    o.integer(f.code);
    o << ", \"planes\": ";
    o.integer(e.planes);
    o << ", \"planes_on_solid\": ";
    o.integer(e.planes_on_solid);
    o << ", \"area\": ";
    o.num(e.area);
    o << ", \"area_fraction\": ";
    o.num(e.area_fraction);
    o << ", \"beta\": ";
    of_volume(e.beta);
    o << "}";
  }
  o << "\n  ],\n";

  o << "  \"planes\": [";
  for (size_t p = 0; p < planes.planes.size(); ++p) {
    const Plane& pl = planes.planes[p];
    const ExactFacet& f = s.facets[p];
    const std::vector<int>& polygon = poly.facets[p].polygon;
    o << (p ? "," : "") << "\n    {\"index\": ";
    o.integer(static_cast<long long>(p) + 1);
    o << ", \"family\": ";
    o.integer(pl.family + 1);
    o << ", \"type\": \"" << pl.type << "\", \"hkl\": ";
    o.ints(pl.hkl);
    o << ", \"label\": " << json_string(miller_label(lattice, pl.hkl)) << ", \"normal\": ";
    o.vec(f.normal);
    o << ", \"w\": ";
    o.num(pl.w);
    o << ", \"area\": ";
    o.num(f.area);
    o << ", \"beta\": ";
    of_volume(f.beta);
    o << ", \"barycenter\": ";
    if (polygon.empty())
      o << "null";
    else
      o.vec(f.barycentre);
    o << ", \"vertices\": [";
    for (size_t i = 0; i < polygon.size(); ++i) {
      o << (i ? ", " : "");
      o.integer(polygon[i]);
    }
    o << "]}";
  }
  o << "\n  ],\n";

  o << "  \"vertices\": [";
  for (size_t v = 0; v < poly.vertices.size(); ++v) {
    o << (v ? "," : "") << "\n    ";
    o.vec(poly.vertices[v]);
  }
  o << "\n  ],\n";

  o << "  \"edges\": [";
  for (size_t e = 0; e < poly.edges.size(); ++e) {
    o << (e ? ", " : "") << (e % 8 == 0 ? "\n    " : "") << "[";
    o.integer(poly.edges[e][0]);
    o << ", ";
    o.integer(poly.edges[e][1]);
    o << "]";
  }
  o << "\n  ],\n";

  o << "  \"solid\": {\"closed\": " << (poly.closed ? "true" : "false") << ", \"faces\": ";
  o.integer(poly.facet_count);
  o << ", \"edges\": ";
  o.integer(static_cast<long long>(poly.edges.size()));
  o << ", \"vertices\": ";
  o.integer(static_cast<long long>(poly.vertices.size()));
  o << ",\n            \"area\": ";
  o.num(s.area);
  o << ", \"volume\": ";
  of_volume(s.volume);
  o << ", \"surface_energy\": ";
  o.num(s.surface_energy);
  o << ", \"weighted_surface_energy\": ";
  o.num(s.weighted_surface_energy);
  o << ",\n            \"anisotropy\": ";
  o.num(s.anisotropy);
  o << ", \"shape_factor\": ";
  of_volume(s.shape_factor);
  o << ", \"effective_radius\": ";
  of_volume(s.effective_radius);
  o << ", \"edge_length\": ";
  o.num(s.edge_length);
  o << "},\n";

  if (s.base) {
    o << "  \"base\": {\"plane\": ";
    o.integer(planes.base + 1);
    o << ", \"height\": ";
    o.num(s.base->height);
    o << ", \"height_above_base\": ";
    o.num(s.base->height_above_base);
    o << ", \"base_area\": ";
    o.num(s.base->base_area);
    o << ", \"aspect_ratio\": ";
    o.num(s.base->aspect_ratio);
    o << "},\n";
  } else {
    o << "  \"base\": null,\n";
  }

  if (atoms.filled) {
    o << "  \"atoms\": {\"lattice\": " << json_string(lattice_name(atoms.lattice.kind)) << ", \"lattice_constant\": ";
    o.num(atoms.lattice.a);
    if (atoms.lattice.kind == 5) {
      o << ", \"c\": ";
      o.num(atoms.lattice.c);
    }
    o << ", \"count\": ";
    o.integer(static_cast<long long>(atoms.positions.size()));
    if (size.target > 0) {
      o << ", \"size\": {\"target\": ";
      o.integer(size.target);
      o << ", \"factor\": ";
      o.num(size.factor);
      o << ", \"count\": ";
      o.integer(size.count);
      o << "}";
    }
    if (sites.analysed) site_fields(o, sites, inputs);
    if (atom_positions) {
      o << ", \"positions\": [";
      for (size_t r = 0; r < atoms.positions.size(); ++r) {
        o << (r ? ", " : "") << (r % 4 == 0 ? "\n    " : "");
        o.vec(atoms.positions[atoms.atom_of_row(r)]);
      }
      o << "\n  ]";
    }
    o << "}\n";
  } else {
    o << "  \"atoms\": null\n";
  }
  o << "}\n";
  return o.take();
}

}  // namespace tavex
