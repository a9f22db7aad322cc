#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli.hpp"
#include "app/version.hpp"
#include "tavex/crystal.hpp"
#include "exports/exports.hpp"
#include "exports/form_palette.hpp"

namespace tavex {

namespace {

// The summary's text, appended piece by piece into one string (a batch run writes one per record). The literal
// pieces carry the layout, and hold no blank inside a JSON string: on one line, their blanks and newlines are left
// out. Every other piece (strings, names, numbers) is written as it is.
class JsonOut {
 public:
  struct Real {
    double x;  // written in its shortest round-trip form; a value that is not finite as null
  };
  struct Int {
    long long v;
  };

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
  JsonOut& operator<<(Real r) {
    if (!std::isfinite(r.x)) return *this << "null";
    char b[32];
    s_.append(b, static_cast<size_t>(shortest_real(b, r.x) - b));
    return *this;
  }
  JsonOut& operator<<(Int i) {
    char b[24];
    s_.append(b, static_cast<size_t>(std::to_chars(b, b + sizeof b, i.v).ptr - b));
    return *this;
  }
  JsonOut& operator<<(const Vec3& v) { return *this << "[" << Real{v[0]} << ", " << Real{v[1]} << ", " << Real{v[2]} << "]"; }
  JsonOut& operator<<(const std::array<int, 3>& v) {
    return *this << "[" << Int{v[0]} << ", " << Int{v[1]} << ", " << Int{v[2]} << "]";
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

// A structure's species: symbols (null when the run names none), counts, and with the sites their surface atoms
// and bulk counts.
void species_fields(JsonOut& o, const Model& m) {
  using I = JsonOut::Int;
  const Atoms& atoms = m.atoms;
  const int n = atoms.lattice.species_count();
  std::vector<long long> count(static_cast<size_t>(n), 0);
  for (size_t i = 0; i < atoms.positions.size(); ++i) ++count[static_cast<size_t>(atoms.species_of(i))];
  const std::vector<std::string>& symbols = atoms.lattice.symbols;
  o << ", \"species\": [";
  for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
    o << (k ? ", " : "") << "{\"index\": " << I{static_cast<long long>(k) + 1} << ", \"symbol\": "
      << (k < symbols.size() ? json_string(symbols[k]) : std::string("null")) << ", \"count\": " << I{count[k]};
    if (m.sites.analysed && k < m.sites.species_bulk.size())
      o << ", \"surface\": " << I{m.sites.species_surface[k]} << ", \"bulk_count\": " << I{m.sites.species_bulk[k]};
    o << "}";
  }
  o << "]";
}

// The size asked for (an atom count, a diameter or a volume), the factor and what it reached.
void size_field(JsonOut& o, const Model& m) {
  using R = JsonOut::Real;
  using I = JsonOut::Int;
  const SizeByAtoms& z = m.size;
  if (z.target <= 0 && z.diameter <= 0.0 && z.volume <= 0.0) {
    o << "  \"size\": null,\n";
    return;
  }
  o << "  \"size\": {\"measure\": \"" << std::string(z.target > 0 ? "atoms" : z.volume > 0.0 ? "volume" : "diameter")
    << "\", \"target\": ";
  if (z.target > 0) {
    o << I{z.target} << ", \"rounding\": \"" << std::string(rounding_name(z.rounding)) << "\"";
  } else {
    o << R{z.volume > 0.0 ? z.volume : z.diameter} << ", \"reached\": " << R{z.reached};
  }
  o << ", \"factor\": " << R{z.factor} << ", \"count\": ";
  if (m.atoms.filled)
    o << I{static_cast<long long>(m.atoms.positions.size())};
  else
    o << "null";
  o << "},\n";
}

// The direction an open plane set leaves open, null for a closed solid.
void open_field(JsonOut& o, const OpenDirection& d) {
  using I = JsonOut::Int;
  if (!d.open) {
    o << "null";
    return;
  }
  o << "{\"uvw\": [" << I{d.uvw[0]} << ", " << I{d.uvw[1]} << ", " << I{d.uvw[2]} << "], \"both_ways\": "
    << (d.both_ways ? "true" : "false") << ", \"form\": " << d.form << ", \"text\": "
    << json_string(open_direction_text(d)) << "}";
}

void site_fields(JsonOut& o, const Sites& t, const Inputs& inputs) {
  using I = JsonOut::Int;
  o << ",\n            \"surface\": " << I{t.surface} << ", \"dispersion\": " << JsonOut::Real{t.dispersion()}
    << ", \"bulk_count\": " << I{t.bulk_count} << ", \"sites\": {";
  for (int k = 0; k < kSiteKinds; ++k) {
    o << (k ? ", " : "") << "\"" << std::string(site_name(static_cast<SiteKind>(k))) << "\": "
      << I{t.by_kind[static_cast<size_t>(k)]};
  }
  o << "},\n            \"by_family\": {";
  for (size_t f = 0; f < t.by_family.size(); ++f)
    o << (f ? ", " : "") << json_string(family_name(inputs, static_cast<int>(f))) << ": " << I{t.by_family[f]};
  o << "},\n            \"cn_histogram\": [";
  for (size_t k = 0; k < t.cn_histogram.size(); ++k) o << (k ? ", " : "") << I{t.cn_histogram[k]};
  o << "]";
  if (t.supported) o << ", \"interface\": " << I{t.interface} << ", \"perimeter\": " << I{t.perimeter};
}

}  // namespace

std::string json_text(const Model& m, LengthUnit unit, LengthUnit input_unit, bool atom_positions, bool one_line,
                      const TwinnedParticle* twinned) {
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
  using R = JsonOut::Real;
  using I = JsonOut::Int;
  const auto count = [](size_t n) { return I{static_cast<long long>(n)}; };
  // The facet values read as surface energies: the energy fields are in their unit, the total in eV.
  const bool energies = m.energies.unit != EnergyUnit::none;
  // Without a closed surface there is no volume, and nothing that divides by it (null).
  const auto of_volume = [&](double x) { return R{poly.closed ? x : std::numeric_limits<double>::quiet_NaN()}; };
  o << "{\n";
  o << "  \"tavex_version\": " << json_string(kVersion) << ",\n";
  o << "  \"length_unit\": " << json_string(length_unit_name(unit)) << ",\n";
  o << "  \"input_length_unit\": " << json_string(length_unit_name(input_unit)) << ",\n";
  o << "  \"title\": " << json_string(inputs.control.title) << ",\n";

  const Crystal& crystal = inputs.crystal;
  if (crystal.lattice || crystal.group) {
    o << "  \"crystal\": {\"lattice\": ";
    if (const auto& l = crystal.lattice) {
      o << "{\"a\": " << R{l->a} << ", \"b\": " << R{l->b} << ", \"c\": " << R{l->c} << ", \"alpha\": " << R{l->alpha}
        << ", \"beta\": " << R{l->beta} << ", \"gamma\": " << R{l->gamma}
        << ", \"hexagonal\": " << (is_hexagonal(*l) ? "true" : "false") << "}";
    } else {
      o << "null";
    }
    o << ", \"point_group\": " << (crystal.group ? json_string(crystal.group->symbol) : std::string("null")) << "},\n";
  } else {
    o << "  \"crystal\": null,\n";
  }

  // Miller labels of the --lattice cell (four indices on a hexagonal one); cubic:1 without the option.
  const CrystalLattice lattice = inputs.crystal.lattice ? *inputs.crystal.lattice : parse_lattice("");
  const std::vector<FamilyForm> forms = family_forms(inputs);
  o << "  \"families\": [";
  for (size_t k = 0; k < inputs.families.size(); ++k) {
    const Family& f = inputs.families[k];
    const ExactFamily& e = s.families[k];
    o << (k ? "," : "") << "\n    {\"index\": " << count(k + 1) << ", \"type\": \"" << f.type
      << "\", \"name\": " << json_string(family_name(inputs, static_cast<int>(k))) << ", \"hkl\": " << f.hkl
      << ", \"label\": " << json_string(miller_label(lattice, f.hkl)) << ", \"form\": " << json_string(forms[k].form)
      << ", \"colour\": " << json_string(forms[k].colour) << ", \"w\": " << R{f.w}
      << ", \"code\": " << I{f.code} << ", \"planes\": " << I{e.planes} << ", \"planes_on_solid\": "
      << I{e.planes_on_solid} << ", \"area\": " << R{e.area} << ", \"area_fraction\": " << R{e.area_fraction}
      << ", \"beta\": " << of_volume(e.beta);
    if (energies) o << ", \"energy\": " << R{m.energies.families[k]};
    o << "}";
  }
  o << "\n  ],\n";

  o << "  \"planes\": [";
  for (size_t p = 0; p < planes.planes.size(); ++p) {
    const Plane& pl = planes.planes[p];
    const ExactFacet& f = s.facets[p];
    const std::vector<int>& polygon = poly.facets[p].polygon;
    o << (p ? "," : "") << "\n    {\"index\": " << count(p + 1) << ", \"family\": " << I{pl.family + 1}
      << ", \"type\": \"" << pl.type << "\", \"hkl\": " << pl.hkl << ", \"label\": "
      << json_string(miller_label(lattice, pl.hkl)) << ", \"normal\": " << f.normal << ", \"w\": " << R{pl.w}
      << ", \"area\": " << R{f.area} << ", \"beta\": " << of_volume(f.beta) << ", \"barycenter\": ";
    if (polygon.empty())
      o << "null";
    else
      o << f.barycentre;
    o << ", \"vertices\": [";
    for (size_t i = 0; i < polygon.size(); ++i) o << (i ? ", " : "") << I{polygon[i]};
    o << "]";
    if (energies) o << ", \"energy\": " << R{m.energies.planes[p]};
    o << "}";
  }
  o << "\n  ],\n";

  o << "  \"vertices\": [";
  for (size_t v = 0; v < poly.vertices.size(); ++v) o << (v ? "," : "") << "\n    " << poly.vertices[v];
  o << "\n  ],\n";

  o << "  \"edges\": [";
  for (size_t e = 0; e < poly.edges.size(); ++e) {
    o << (e ? ", " : "") << (e % 8 == 0 ? "\n    " : "") << "[" << I{poly.edges[e][0]} << ", "
      << I{poly.edges[e][1]} << "]";
  }
  o << "\n  ],\n";

  o << "  \"solid\": {\"closed\": " << (poly.closed ? "true" : "false") << ", \"faces\": " << I{poly.facet_count}
    << ", \"edges\": " << count(poly.edges.size()) << ", \"vertices\": " << count(poly.vertices.size())
    << ",\n            \"area\": " << R{s.area} << ", \"volume\": " << of_volume(s.volume)
    << ", \"surface_energy\": " << R{energies ? m.energies.total_ev : s.surface_energy}
    << ", \"weighted_surface_energy\": " << R{energies ? m.energies.weighted : s.weighted_surface_energy};
  if (energies)
    o << ", \"energy_unit\": \"" << std::string(energy_unit_name(m.energies.unit))
      << "\", \"surface_energy_unit\": \"eV\"";
  o << ",\n            \"anisotropy\": " << R{s.anisotropy}
    << ", \"shape_factor\": " << of_volume(s.shape_factor) << ", \"effective_radius\": "
    << of_volume(s.effective_radius) << ", \"edge_length\": " << R{s.edge_length}
    << ",\n            \"open_direction\": ";
  open_field(o, m.open);
  o << "},\n";
  size_field(o, m);

  if (s.base) {
    o << "  \"base\": {\"plane\": " << I{planes.base + 1} << ", \"height\": " << R{s.base->height}
      << ", \"height_above_base\": " << R{s.base->height_above_base} << ", \"base_area\": " << R{s.base->base_area}
      << ", \"aspect_ratio\": " << R{s.base->aspect_ratio} << ", \"distance\": "
      << R{m.interface.placed ? m.interface.distance : -planes.planes[static_cast<size_t>(planes.base)].w}
      << ", \"base_width\": " << R{s.base->base_width};
    if (m.interface.placed)
      o << ", \"interface_energy\": " << R{m.interface.energy} << ", \"free\": " << (m.interface.free ? "true" : "false");
    o << "},\n";
  } else {
    o << "  \"base\": null,\n";
  }

  if (twinned) o << (one_line ? json_one_line(twinned_json(*twinned)) : twinned_json(*twinned));

  if (atoms.filled) {
    const bool structure = atoms.lattice.kind == 0 && !atoms.lattice.structure.empty();
    o << "  \"atoms\": {\"lattice\": "
      << json_string(structure ? atoms.lattice.structure : std::string(lattice_name(atoms.lattice.kind)))
      << ", \"lattice_constant\": " << R{atoms.lattice.a};
    if (atoms.lattice.kind == 5 || structure) o << ", \"c\": " << R{atoms.lattice.c};
    o << ", \"count\": " << count(atoms.positions.size());
    // Where the atom files put the Wulff point: their positions are these plus the offset.
    o << ", \"file_offset\": " << atom_box(m, unit).offset;
    if (structure) {
      o << ", \"basis_atoms\": " << count(atoms.lattice.basis.size());
      species_fields(o, m);
    }
    if (size.target > 0) {
      o << ", \"size\": {\"target\": " << I{size.target} << ", \"factor\": " << R{size.factor} << ", \"count\": "
        << I{size.count} << "}";
    }
    if (sites.analysed) site_fields(o, sites, inputs);
    if (atom_positions) {
      o << ", \"positions\": [";
      for (size_t r = 0; r < atoms.positions.size(); ++r) {
        o << (r ? ", " : "") << (r % 4 == 0 ? "\n    " : "") << atoms.positions[atoms.atom_of_row(r)];
      }
      o << "\n  ]";
      // The sites of the same atoms, in the same order: the page colours the atoms by them.
      if (sites.analysed) {
        o << ", \"site_kinds\": [";
        for (int k = 0; k < kSiteKinds; ++k)
          o << (k ? ", " : "") << "\"" << std::string(site_name(static_cast<SiteKind>(k))) << "\"";
        o << "],\n  \"cn\": [";
        for (size_t r = 0; r < atoms.positions.size(); ++r)
          o << (r ? ", " : "") << (r % 32 == 0 ? "\n    " : "") << I{sites.cn[atoms.atom_of_row(r)]};
        o << "\n  ], \"site\": [";
        for (size_t r = 0; r < atoms.positions.size(); ++r)
          o << (r ? ", " : "") << (r % 32 == 0 ? "\n    " : "") << I{static_cast<int>(sites.kind[atoms.atom_of_row(r)])};
        o << "\n  ]";
      }
    }
    o << "}\n";
  } else {
    o << "  \"atoms\": null\n";
  }
  o << "}\n";
  return o.take();
}

}  // namespace tavex
