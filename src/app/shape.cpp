// `tavex shape`: a particle from the command line (or a facet file given as an argument), built by the one-call
// API, with only the files asked for and a short summary on standard output.
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/cli.hpp"
#include "app/names.hpp"
#include "app/run.hpp"
#include "core/threads.hpp"
#include "exports/exports.hpp"
#include "io/errors.hpp"
#include "io/file_releaser.hpp"
#include "io/overflow_notes.hpp"
#include "legacy/legacy.hpp"
#include "tavex/crystal.hpp"
#include "tavex/energies.hpp"
#include "tavex/particle.hpp"
#include "tavex/structures.hpp"
#include "tavex/twinned.hpp"

namespace tavex {

namespace {

// The control values a legacy file needs that the subcommand has no option for: those of the examples.
constexpr int kEdgeSegments = 4;

std::string number(double x) {
  char b[32];
  std::snprintf(b, sizeof b, "%.6g", x);
  return b;
}

// The families of the facet file, as the subcommand takes them: w values only.
std::vector<FacetSpec> file_facets(const std::string& name) {
  std::vector<FacetSpec> facets;
  const std::vector<FamilyInput> families = read_families(name, name, stderr);
  for (size_t i = 0; i < families.size(); ++i) {
    const FamilyInput& f = families[i];
    if (f.marker != 'w') {
      throw FileError(name + ", family " + std::to_string(i + 1) + ": 'tavex shape' takes w values only, found the marker '" +
                      std::string(1, f.marker) + "'");
    }
    facets.push_back({f.hkl, f.value, f.type, f.code});
  }
  return facets;
}

// The particle the options describe. Without --point-group the --facet families are expanded by the holohedry of
// the cell (m-3m without --lattice); a facet file keeps its multiplicity codes, as the legacy run reads them.
ParticleSpec particle_spec(const Options& o, const Options& settled) {
  ParticleSpec spec;
  if (!o.facet_file.empty()) spec.facets = file_facets(o.facet_file);
  spec.facets.insert(spec.facets.end(), o.facets.begin(), o.facets.end());
  if (spec.facets.empty())
    throw CommandLineError("no facets: give --facet HKL=VALUE (e.g. --facet 111=1.49) or a facet file");
  spec.lattice = o.lattice;
  spec.point_group = o.point_group;
  spec.cell_angstrom_per_unit = angstrom_per_unit(o.length_unit);  // the cell file's lengths are in ångström
  if (!o.cell.empty()) {
    spec.cell_source = o.cell.string();
    spec.cell_text = read_cell_file(o.cell);
  }
  spec.energy_unit = o.energy_unit;
  if (spec.point_group.empty() && o.facet_file.empty()) {
    // The holohedry of the cell the indices refer to: --lattice's, or the cell file's.
    const CrystalLattice cell =
        spec.cell_text.empty()
            ? parse_lattice(o.lattice)
            : structure_from_cell(parse_cell_text(spec.cell_text, spec.cell_source), spec.cell_source, o.elements)
                  .lattice;
    spec.point_group = holohedry(cell);
  }
  spec.title = o.title;
  const int sizes = (o.diameter > 0.0) + (o.volume > 0.0) + o.atoms_target.has_value();
  if (sizes > 1) throw CommandLineError("give one size: --diameter, --volume or --atoms");
  spec.size.diameter = o.diameter;
  spec.size.volume = o.volume;
  spec.size.natoms = o.atoms_target.value_or(0);
  BuildOptions& b = spec.build;
  b.threads = o.threads;
  b.legacy_measures = o.legacy;  // the legacy files are written from them
  if (!o.structure.empty()) {
    if (o.lattice.empty())
      throw CommandLineError("--structure " + o.structure + " fills the cell of --lattice: give --lattice (cubic:a; " +
                             "hexagonal:a,c for hcp, tetragonal:a,c for rutile)");
    spec.structure = o.structure;
  }
  spec.elements = o.elements;
  spec.interface_energy = o.interface_energy;
  spec.size.rounding = o.rounding;
  b.fill = !spec.structure.empty() || !spec.cell_text.empty();
  b.sites = b.fill && wants_sites(settled);
  return spec;
}

// The legacy result files of the model, as the legacy run writes them without scratch files.
void write_legacy_files(const Model& m, const std::filesystem::path& path, unsigned threads) {
  OverflowNotes notes(stderr);
  FileReleaser releaser;
  const OutputDir dir(path, &notes, &releaser, list_names(path));
  TextBuffer console;  // their console lines are the legacy run's dialogue: not shown here
  write_plane_file(m.planes, dir, console);
  write_solid_files(m, dir, console, /*scratch=*/false, threads);
  if (m.atoms.filled) write_atom_files(m.atoms, m.inputs.control.sort_atoms, dir, console, threads);
}

// The summary on standard output: the forms, the measures, the size and atoms, the files written. Lengths in the
// export unit, values as given (before a size scaled them).
void print_summary(const Model& m, const Options& o, const std::vector<std::string>& written,
                   const TwinnedParticle* twin) {
  const LengthUnit unit = o.export_unit;
  const char* u = length_unit_name(unit);
  const auto length = [&](double x, int power) {
    for (int p = 0; p < power; ++p) x = length_in_unit(x, o.length_unit, unit);
    return x;
  };
  const double factor = m.size.factor > 0.0 ? m.size.factor : 1.0;
  const Inputs& in = m.inputs;
  const CrystalLattice cell = in.crystal.lattice ? *in.crystal.lattice : parse_lattice("");
  std::printf("tavex shape: %zu famil%s", in.families.size(), in.families.size() == 1 ? "y" : "ies");
  if (in.crystal.group) std::printf(", point group %s", in.crystal.group->symbol.c_str());
  if (!o.lattice.empty()) std::printf(", lattice %s (%s)", o.lattice.c_str(), length_unit_name(o.length_unit));
  const bool sites = m.sites.analysed;
  std::printf("\n\n  %-14s %7s %7s %14s %12s%s\n", "form", "planes", "facets", "area fraction", "value",
              sites ? "  facet atoms" : "");
  for (size_t k = 0; k < in.families.size(); ++k) {
    const Family& f = in.families[k];
    std::string label = miller_label(cell, f.hkl);
    if (f.type == 'B') {
      label += " base";
    } else if (in.crystal.group) {
      // The whole form: {h k l} for (h k l).
      label.front() = '{';
      label.back() = '}';
    }
    const ExactFamily& e = m.exact.families[k];
    std::printf("  %-14s %7d %7d %14.6f %12s", label.c_str(), e.planes, e.planes_on_solid, e.area_fraction,
                number(f.w / factor).c_str());
    if (sites) std::printf(" %12lld", m.sites.by_family[k]);
    std::printf("\n");
  }
  const ExactMeasures& x = m.exact;
  const Polyhedron& p = m.poly;
  std::printf("\n  solid            %d facets, %zu edges, %zu vertices", p.facet_count, p.edges.size(),
              p.vertices.size());
  if (twin) std::printf(", %zu re-entrant edges", twin->reentrant_edges.size());
  std::printf("%s\n", p.closed ? "" : " (not closed)");
  if (p.closed) std::printf("  volume           %s %s^3\n", number(length(x.volume, 3)).c_str(), u);
  std::printf("  area             %s %s^2\n", number(length(x.area, 2)).c_str(), u);
  std::printf("  weighted value   %s (sum value x area / area: the surface energy, when the values are energies)\n",
              number(x.weighted_surface_energy / factor).c_str());
  if (m.energies.unit != EnergyUnit::none)
    std::printf("  surface energy   %s eV (sum gamma x area, gamma in %s)\n", number(m.energies.total_ev).c_str(),
                energy_unit_name(m.energies.unit));
  if (m.open.open) std::printf("  %s\n", open_direction_text(m.open).c_str());
  if (p.closed) {
    std::printf("  shape factor     %s (area / volume^(2/3))\n", number(x.shape_factor).c_str());
    std::printf("  effective radius %s %s (diameter %s %s)\n", number(length(x.effective_radius, 1)).c_str(), u,
                number(length(2.0 * x.effective_radius, 1)).c_str(), u);
  }
  if (factor != 1.0) std::printf("  size             every value times %s gives the distances w\n", number(factor).c_str());
  if (twin) {
    const TwinnedLines t = twinned_lines(*twin);
    std::printf("  twinned          %s\n", t.particle.c_str());
    std::printf("  twin boundaries  %s %s^2\n", t.boundaries.c_str(), u);
    std::printf("  energy           %s\n", t.energy.c_str());
    std::printf("  per V^(2/3)      %s\n", t.per_v23.c_str());
    if (!t.verdict.empty()) std::printf("  at this volume   %s\n", t.verdict.c_str());
  }
  if (m.atoms.filled) {
    std::printf("  atoms            %zu (%s, a = %s %s)", m.atoms.positions.size(),
                o.structure.empty() ? o.cell.string().c_str() : o.structure.c_str(),
                number(length(m.atoms.lattice.a, 1)).c_str(), u);
    std::printf("\n");
    if (sites) {
      std::printf("  sites           ");
      for (int k = 0; k < kSiteKinds; ++k)
        std::printf(" %s %lld", std::string(site_name(static_cast<SiteKind>(k))).c_str(),
                    m.sites.by_kind[static_cast<size_t>(k)]);
      std::printf(" (%lld at the surface)\n", m.sites.surface);
    }
  }
  std::printf("\n");
  if (written.empty()) {
    std::printf("no file written (--export LIST writes the formats, --legacy the legacy files)\n");
  } else {
    std::printf("wrote in %s:", o.dir.string().c_str());
    for (const std::string& n : written) std::printf(" %s", n.c_str());
    std::printf("\n");
  }
}

// The twinned particle of the options' ParticleSpec (build_twinned_particle), which fills by the legacy kinds: a cubic
// one-atom structure (sc, bcc, fcc, diamond) becomes its kind and lattice constant, refused but for fcc as the run
// refuses its control file's kind; any other structure is refused as it stands.
TwinnedParticle twinned_particle(ParticleSpec spec, const Options& o) {
  if (!spec.structure.empty()) {
    const FillingLattice lattice = structure_filling(*settle_particle_crystal(spec).structure);
    if (lattice.kind != 0) {
      spec.build.lattice_kind = lattice.kind;
      spec.build.lattice_constant = lattice.a;
      spec.structure.clear();
    }
  }
  return build_twinned_particle(spec, twinned_spec(o));
}

// The control values a legacy file needs that the ParticleSpec does not carry.
void set_legacy_control(Model& m, const Options& o, const ParticleSpec& spec, int do_atomistic) {
  Control& c = m.inputs.control;
  c.facet_file = o.facet_file;
  c.do_atomistic = do_atomistic;
  c.lattice_kind = m.atoms.filled ? m.atoms.lattice.kind : spec.build.lattice_kind;
  c.lattice_constant = m.atoms.filled ? m.atoms.lattice.a : spec.build.lattice_constant;
  c.edge_segments = kEdgeSegments;
}

void shape(const Options& o) {
  // Everything that can be refused is refused before a file is written.
  const bool twinned = !o.twinned.empty();
  if (twinned) check_twinned_request(o);
  Control filling;
  filling.do_atomistic = o.structure.empty() && o.cell.empty() ? 0 : 1;
  if (filling.do_atomistic == 0) {
    const char* needs = o.atoms_target                              ? "--atoms"
                        : o.sites                                   ? "--sites"
                        : o.exports.count(ExportFormat::xyz) != 0    ? "--export xyz"
                        : o.exports.count(ExportFormat::lammps) != 0 ? "--export lammps"
                                                                     : nullptr;
    if (needs)
      throw CommandLineError(std::string(needs) + " needs atoms: give --structure (and --lattice cubic:a) or --cell");
  }
  const Options settled = settle_exports(o, filling);
  const ParticleSpec spec = particle_spec(o, settled);
  // A twinned particle's legacy files are those of the single crystal, as the run writes them with --legacy.
  std::optional<TwinnedParticle> twin;
  std::optional<Model> single;
  if (twinned) twin = twinned_particle(spec, o);
  if (!twinned || o.legacy) {
    single = build_particle(spec);
    set_legacy_control(*single, o, spec, filling.do_atomistic);
  }
  const Model& m = twin ? twin->surface : *single;
  std::vector<std::string> written = export_files(settled);
  if (!written.empty() || o.legacy) {
    std::error_code ec;
    std::filesystem::create_directories(o.dir, ec);
    if (ec) throw FileError(o.dir.string() + ": cannot make the directory: " + ec.message());
  }
  const unsigned threads = resolve_thread_count(o.threads);
  if (o.legacy) write_legacy_files(*single, o.dir, threads);
  write_exports(settled, m, threads, {}, twin ? &*twin : nullptr);
  if (o.legacy) written.push_back(twinned ? "the single crystal's legacy result files" : "the legacy result files");
  print_summary(m, o, written, twin ? &*twin : nullptr);
}

}  // namespace

int shape_main(int argc, char** argv) {
  Options o;
  try {
    o = parse_shape_options(argc, argv);
  } catch (const CommandLineError& e) {
    std::fprintf(stderr, "tavex shape: %s\nTry 'tavex shape --help'.\n", e.what());
    return 2;
  }
  if (o.help) {
    std::fputs(shape_usage_text().c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::fputs(version_text().c_str(), stdout);
    return 0;
  }
  int status = 0;
  std::string message;
  try {
    shape(o);
  } catch (const CommandLineError& e) {
    status = 2;
    message = std::string("tavex shape: ") + e.what() + "\nTry 'tavex shape --help'.";
  } catch (const FileError& e) {
    status = 2;
    message = e.what();
  } catch (const InputError& e) {
    status = 1;
    message = std::string("tavex shape: ") + e.what();
  } catch (const UsageError& e) {
    status = 2;
    message = std::string("tavex shape: ") + e.what();
  } catch (const std::exception& e) {
    status = 3;
    message = std::string("tavex shape: internal error: ") + e.what();
  }
  std::fflush(stdout);
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  return status;
}

}  // namespace tavex
