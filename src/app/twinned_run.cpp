// The command line's twinned run: the particle, its exports and a summary.
#include <cstdio>
#include <string>

#include "app/cli.hpp"
#include "app/run.hpp"
#include "core/threads.hpp"
#include "exports/exports.hpp"
#include "io/free_format.hpp"
#include "legacy/legacy.hpp"
#include "tavex/crystal.hpp"
#include "tavex/errors.hpp"
#include "tavex/twinned.hpp"

namespace tavex {

namespace {

std::string real(double x) {
  char b[40];
  std::snprintf(b, sizeof b, "%.10g", x);
  return b;
}

void line(TextOut& out, const std::string& text) {
  out.put(text);
  out.newline();
}

void print_summary(const TwinnedParticle& p, const Options& settled, TextOut& out) {
  const Model& m = p.surface;
  const Polyhedron& s = m.poly;
  const TwinnedLines t = twinned_lines(p);
  const long long euler =
      static_cast<long long>(s.vertices.size()) - static_cast<long long>(s.edges.size()) + s.facet_count;
  line(out, "tavex: " + t.particle);
  line(out, "  surface: " + std::to_string(s.facet_count) + " faces, " + std::to_string(s.edges.size()) + " edges, " +
                std::to_string(s.vertices.size()) + " vertices, V - E + F = " + std::to_string(euler) +
                (s.closed ? " (closed)" : " (NOT closed)") + ", " + std::to_string(p.reentrant_edges.size()) +
                " re-entrant edges");
  line(out, "  twin boundaries: " + t.boundaries);
  const TwinStrain& st = p.strain;
  line(out, "  strain of each segment: stretches " + real(st.stretches[0]) + ", " + real(st.stretches[1]) + ", " +
                real(st.stretches[2]) + " (volume " + (st.volume_change >= 0 ? "+" : "") +
                real(100.0 * st.volume_change) + " %)");
  line(out, "  volume " + real(m.exact.volume) + ", area " + real(m.exact.area));
  line(out, "  family          faces  area fraction");
  for (size_t f = 0; f < m.inputs.families.size(); ++f) {
    char row[96];
    std::snprintf(row, sizeof row, "  %-14s %6d  %13.6f", family_name(m.inputs, static_cast<int>(f)).c_str(),
                  m.exact.families[f].planes_on_solid, m.exact.families[f].area_fraction);
    line(out, row);
  }
  line(out, "  energy: " + t.energy);
  line(out, "  per V^(2/3): " + t.per_v23);
  if (!t.verdict.empty()) {
    line(out, "  at this volume: " + t.verdict);
  } else {
    line(out, "  (--strain-energy W adds the strain energy W V and says which is favoured at this size)");
  }
  if (m.atoms.filled) {
    std::string atoms = "  atoms: " + std::to_string(m.atoms.positions.size());
    if (m.size.target > 0)
      atoms += " (--atoms " + std::to_string(m.size.target) + ": every w times " + real(m.size.factor) + ")";
    if (m.sites.analysed) atoms += ", " + std::to_string(m.sites.surface) + " at the surface";
    line(out, atoms);
  }
  std::string files;
  for (const std::string& name : export_files(settled)) files += " " + name;
  line(out, "  files:" + (files.empty() ? std::string(" none (--export LIST writes them)") : files));
}

}  // namespace

TwinnedLines twinned_lines(const TwinnedParticle& p) {
  const TwinnedEnergy& e = p.energy;
  const std::string kind(twinned_name(p.spec.kind));
  TwinnedLines t;
  t.particle = std::string(kind[0] == 'i' ? "an " : "a ") + kind + " of " + std::to_string(p.segments.size()) +
               " segments joined on their twin planes, twin energy " + real(p.spec.twin_energy);
  t.boundaries = std::to_string(p.twin_boundaries.size()) + ", area " + real(p.twin_area);
  t.energy = "surface " + real(e.surface) + " + twin " + real(e.twin) +
             (p.spec.strain_energy ? " + strain " + real(e.strain) : std::string()) + " = " + real(e.total);
  t.per_v23 = real(e.per_v23) + " (surface and twin), single crystal " + real(e.single_per_v23);
  if (p.spec.strain_energy)
    t.verdict = kind + " " + real(e.total) + ", single crystal " + real(e.single_total) + ": the " +
                (e.twinned_favoured ? kind : std::string("single crystal")) + " is favoured";
  return t;
}

void check_twinned_request(const Options& o) {
  check_twinned_crystal(settle_crystal(o.lattice, o.point_group));
  if (o.export_unit != o.length_unit)
    throw UsageError(std::string("a twinned particle's files are in the input's length unit for now: give --export-unit ") +
                     length_unit_name(o.length_unit) + " with --length-unit " + length_unit_name(o.length_unit));
}

TwinnedSpec twinned_spec(const Options& o) {
  TwinnedSpec spec;
  spec.kind = twinned_kind(o.twinned);
  spec.twin_energy = o.twin_energy;
  spec.strain_energy = o.strain_energy;
  return spec;
}

void twinned_steps(const RunContext& ctx, TextOut& reading, const OutputDir& dir, const Options& settled,
                   Model& model, bool legacy_ran) {
  Control& control = model.inputs.control;
  Inputs inputs;
  if (legacy_ran) {
    inputs = model.inputs;
    // The legacy run's --atoms scaled every w; the twinned particle starts from the w read.
    if (model.size.target > 0)
      for (Family& f : inputs.families) f.w = f.w / model.size.factor;
  } else {
    if (model.inputs.crystal.lattice) fill_from_cell(*model.inputs.crystal.lattice, control, reading);
    read_facet_file(dir, reading, model.inputs, ctx.notes);
    inputs = model.inputs;
  }
  check_twinned_filling(control.do_atomistic != 0, control.lattice_kind);
  BuildOptions options;
  options.threads = resolve_thread_count(ctx.options.threads);
  options.fill = control.do_atomistic != 0;
  options.lattice_constant = control.lattice_constant;
  options.sort_by_z = control.sort_atoms != 0;
  options.sites = options.fill && wants_sites(settled);
  options.atoms_target = ctx.options.atoms_target;
  TwinnedParticle particle = build_twinned(inputs, twinned_spec(ctx.options), options);
  write_exports(settled, particle.surface, options.threads, {}, &particle);
  print_summary(particle, settled, ctx.console);
  if (ctx.options.sites) print_sites(particle.surface.sites, particle.surface.inputs, ctx.console);
  model = std::move(particle.surface);
}

}  // namespace tavex
