// The summary's "twinned" member: the segments, their strain, the twin boundaries and the energies.
#include <cmath>
#include <string>

#include "exports/cat.hpp"
#include "exports/exports.hpp"

namespace tavex {

namespace {

std::string num(double x) { return std::isfinite(x) ? format_real(x) : "null"; }

std::string vec(const Vec3& v) { return cat("[", num(v[0]), ", ", num(v[1]), ", ", num(v[2]), "]"); }

std::string ints(const std::vector<int>& v, int offset = 0) {
  std::string out = "[";
  for (size_t i = 0; i < v.size(); ++i) out += cat(i ? ", " : "", std::to_string(v[i] + offset));
  return out + "]";
}

std::string pairs(const std::vector<std::array<int, 2>>& v) {
  std::string out = "[";
  for (size_t i = 0; i < v.size(); ++i)
    out += cat(i ? ", " : "", "[", std::to_string(v[i][0]), ", ", std::to_string(v[i][1]), "]");
  return out + "]";
}

}  // namespace

std::string twinned_json(const TwinnedParticle& p) {
  const Model& m = p.surface;
  const TwinnedEnergy& e = p.energy;
  const TwinStrain& s = p.strain;
  std::string o = cat("  \"twinned\": {\"kind\": ", json_string(std::string(twinned_name(p.spec.kind))),
                      ", \"twin_energy\": ", num(p.spec.twin_energy), ", \"strain_energy_density\": ",
                      p.spec.strain_energy ? num(*p.spec.strain_energy) : std::string("null"),
                      ", \"surface_energies\": [");
  for (size_t f = 0; f < p.energies.size(); ++f) o += cat(f ? ", " : "", num(p.energies[f]));
  o += "],\n";
  o += cat("    \"strain\": {\"model\": ",
           json_string("the rows a segment shares with its neighbours keep the bulk spacing, the angles between them "
                       "open"),
           ", \"axes\": [", vec(s.axes[0]), ", ", vec(s.axes[1]), ", ", vec(s.axes[2]), "], \"stretches\": [",
           num(s.stretches[0]), ", ", num(s.stretches[1]), ", ", num(s.stretches[2]), "], \"strains\": [",
           num(s.stretches[0] - 1.0), ", ", num(s.stretches[1] - 1.0), ", ", num(s.stretches[2] - 1.0),
           "], \"volume_change\": ", num(s.volume_change), ", \"largest\": ", num(s.largest), "},\n");
  const long long euler = static_cast<long long>(m.poly.vertices.size()) -
                          static_cast<long long>(m.poly.edges.size()) + m.poly.facet_count;
  o += cat("    \"closed\": ", m.poly.closed ? "true" : "false", ", \"euler\": ", std::to_string(euler),
           ", \"volume\": ", num(m.exact.volume), ", \"area\": ", num(m.exact.area), ", \"twin_area\": ",
           num(p.twin_area), ",\n    \"reentrant_edges\": ", pairs(p.reentrant_edges), ",\n    \"flat_edges\": ",
           pairs(p.flat_edges), ",\n");
  const bool weighed = p.spec.strain_energy.has_value();
  o += cat("    \"energy\": {\"surface\": ", num(e.surface), ", \"twin\": ", num(e.twin), ", \"strain\": ",
           weighed ? num(e.strain) : std::string("null"), ", \"total\": ", num(e.total), ", \"per_v23\": ",
           num(e.per_v23), ",\n               \"single_crystal_per_v23\": ", num(e.single_per_v23),
           ", \"single_crystal_total\": ", num(e.single_total), ", \"favoured\": ",
           !weighed ? std::string("null")
           : e.twinned_favoured ? json_string(std::string(twinned_name(p.spec.kind)))
                                : json_string("single crystal"),
           "},\n");
  const Model& single = p.single_crystal;
  o += cat("    \"single_crystal\": {\"faces\": ", std::to_string(single.poly.facet_count), ", \"volume\": ",
           num(single.exact.volume), ", \"area\": ", num(single.exact.area), ", \"area_fractions\": [");
  for (size_t f = 0; f < single.exact.families.size(); ++f)
    o += cat(f ? ", " : "", num(single.exact.families[f].area_fraction));
  o += "]},\n    \"segments\": [";
  for (size_t k = 0; k < p.segments.size(); ++k) {
    const TwinSegment& seg = p.segments[k];
    std::vector<int> faces;
    for (size_t f = 0; f < p.faces.size(); ++f)
      if (static_cast<size_t>(p.faces[f].segment) == k) faces.push_back(static_cast<int>(f));
    o += cat(k ? "," : "", "\n      {\"index\": ", std::to_string(k + 1), ", \"map\": [", vec(seg.map[0]), ", ",
             vec(seg.map[1]), ", ", vec(seg.map[2]), "], \"wulff_point\": ", vec(seg.wulff_point),
             ", \"volume\": ", num(seg.model.exact.volume), ", \"faces\": ", ints(faces, 1), ", \"neighbours\": ",
             ints(seg.neighbours, 1));
    if (seg.model.atoms.filled) o += cat(", \"atoms\": ", std::to_string(seg.model.atoms.positions.size()));
    o += "}";
  }
  o += "\n    ],\n    \"twin_boundaries\": [";
  for (size_t b = 0; b < p.twin_boundaries.size(); ++b) {
    const TwinBoundary& t = p.twin_boundaries[b];
    const Hkl& hkl = p.segments[static_cast<size_t>(t.segments[0])].model.planes.planes[static_cast<size_t>(t.planes[0])].hkl;
    o += cat(b ? "," : "", "\n      {\"index\": ", std::to_string(b + 1), ", \"segments\": [",
             std::to_string(t.segments[0] + 1), ", ", std::to_string(t.segments[1] + 1), "], \"hkl\": ",
             ints({hkl[0], hkl[1], hkl[2]}), ", \"normal\": ", vec(t.normal), ", \"area\": ", num(t.area),
             ", \"vertices\": ", ints(t.polygon), "}");
  }
  o += "\n    ],\n    \"interior_vertices\": [";
  for (size_t v = 0; v < p.interior_vertices.size(); ++v) o += cat(v ? ", " : "", vec(p.interior_vertices[v]));
  o += "]";
  if (m.atoms.filled) {
    long long shared = 0;
    for (int h : p.atom_holders) shared += h > 1;
    o += cat(",\n    \"shared_atoms\": ", std::to_string(shared));
  }
  o += "\n  },\n";
  return o;
}

}  // namespace tavex
