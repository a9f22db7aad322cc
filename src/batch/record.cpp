// One batch record: its JSON read into a ParticleSpec, the particle built, its exports written, its output line.
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>
#include <numbers>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/cli.hpp"
#include "app/names.hpp"
#include "batch/batch.hpp"
#include "exports/exports.hpp"
#include "io/errors.hpp"
#include "tavex/particle.hpp"
#include "tavex/twinned.hpp"
#include "tavex/structures.hpp"
#include "tavex/vec3.hpp"
#include "viewer/viewer.hpp"

namespace tavex {

namespace {

using Json = nlohmann::json;

// A record the batch mode cannot take as written: what() is its error.
class RecordError : public std::runtime_error {
 public:
  explicit RecordError(const std::string& message) : std::runtime_error(message) {}
};

// The filling's structures that are the legacy lattice kinds 1-4 (with one species, they fill as the control file's
// type_lattice does).
constexpr std::pair<std::string_view, int> kLegacyKinds[] = {{"sc", 1}, {"bcc", 2}, {"fcc", 3}, {"diamond", 4}};

std::string shown(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Refuses every key of `object` that is not in `known` (named `where` in the message).
void known_keys(const Json& object, std::initializer_list<std::string_view> known, const std::string& where) {
  for (const auto& [key, value] : object.items()) {
    bool found = false;
    for (std::string_view k : known) found = found || key == k;
    if (found) continue;
    std::string list;
    for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
    throw RecordError(where + "unknown key " + shown(Json(key)) + " (the keys: " + list + ")");
  }
}

// The value of `key`, or nullptr when it is absent or null.
const Json* member(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

double number(const Json& v, const std::string& what) {
  if (!v.is_number()) throw RecordError(what + " must be a number, not " + shown(v));
  return v.get<double>();
}

long long integer(const Json& v, const std::string& what) {
  if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(
                                                                   std::numeric_limits<long long>::max()))
    throw RecordError(what + " " + shown(v) + " is too large");
  if (!v.is_number_integer()) throw RecordError(what + " must be an integer, not " + shown(v));
  return v.get<long long>();
}

std::string text(const Json& v, const std::string& what) {
  if (!v.is_string()) throw RecordError(what + " must be a string, not " + shown(v));
  return v.get<std::string>();
}

bool flag(const Json& v, const std::string& what) {
  if (!v.is_boolean()) throw RecordError(what + " must be true or false, not " + shown(v));
  return v.get<bool>();
}

FacetSpec facet_of(const Json& f, size_t index) {
  const std::string at = "facet " + std::to_string(index) + ": ";
  if (!f.is_object()) throw RecordError(at + "must be an object such as {\"hkl\": [1, 1, 1], \"energy\": 1.0}");
  known_keys(f, {"hkl", "energy", "w", "code", "type"}, at);
  FacetSpec spec;
  const Json* hkl = member(f, "hkl");
  if (!hkl) throw RecordError(at + "has no hkl");
  if (!hkl->is_array() || hkl->size() != 3)
    throw RecordError(at + "hkl must be three integers [h, k, l], not " + shown(*hkl));
  for (size_t c = 0; c < 3; ++c) {
    const Json& v = (*hkl)[c];
    if (!v.is_number_integer()) throw RecordError(at + "hkl must be three integers [h, k, l], not " + shown(*hkl));
    if (v.is_number_unsigned() ? v.get<unsigned long long>() > static_cast<unsigned long long>(kLargestIndex)
                               : std::llabs(v.get<long long>()) > kLargestIndex)
      throw RecordError(v.is_number_unsigned() ? "the index " + shown(v) + " of family " + std::to_string(index) +
                                                     " is too large (at most " + std::to_string(kLargestIndex) +
                                                     " in magnitude)"
                                               : index_too_large(v.get<long long>(), index));
    spec.hkl[c] = static_cast<int>(v.get<long long>());
  }
  const Json* energy = member(f, "energy");
  const Json* w = member(f, "w");
  if (energy && w) throw RecordError(at + "give energy or w, not both (they are the same number)");
  if (!energy && !w) throw RecordError(at + "has no energy (or w)");
  spec.value = number(energy ? *energy : *w, at + (energy ? "energy" : "w"));
  if (const Json* code = member(f, "code")) {
    const long long c = integer(*code, at + "code");
    // Out of int's range is as unknown a code as any other: the engine names the allowed ones.
    spec.code = c < std::numeric_limits<int>::min() || c > std::numeric_limits<int>::max() ? 3 : static_cast<int>(c);
  }
  if (const Json* type = member(f, "type")) {
    const std::string t = text(*type, at + "type");
    if (t.size() != 1) throw RecordError(at + "type must be \"S\" (a facet) or \"B\" (a base), not " + shown(*type));
    spec.type = t[0];
  }
  return spec;
}

// What a record asks for besides the particle.
struct Request {
  Json id;                          // null when none
  ParticleSpec spec;
  std::string element = "X";
  bool exports = false;
  std::filesystem::path dir = ".";
  std::set<ExportFormat> formats;
  bool export_all = false;
  std::optional<TwinnedSpec> twinned;  // a twinned particle of the facets instead of the single crystal
};

// The legacy kind of a structure's name, 0 for any other built-in.
int legacy_kind(const std::string& name) {
  for (const auto& [n, kind] : kLegacyKinds) {
    if (name == n) return kind;
  }
  return 0;
}

// size.element: one symbol, a list of them, or the command line's comma list ("Na,Cl").
std::vector<std::string> elements_of(const Json& v) {
  std::string list;
  if (v.is_array()) {
    if (v.empty()) throw RecordError("size: element is an empty list");
    for (const Json& e : v) {
      if (!list.empty()) list += ',';
      list += text(e, "size: each element");
    }
  } else {
    list = text(v, "size: element");
  }
  try {
    return element_list(list);
  } catch (const CommandLineError& e) {
    throw RecordError(e.what());
  }
}

void read_size(const Json& size, Request& r) {
  if (!size.is_object()) throw RecordError("size must be an object such as {\"diameter\": 50}, not " + shown(size));
  known_keys(size, {"diameter", "volume", "natoms", "structure", "a", "element", "rounding"}, "size: ");
  SizeSpec& s = r.spec.size;
  BuildOptions& b = r.spec.build;
  if (const Json* d = member(size, "diameter")) s.diameter = number(*d, "size: diameter");
  if (const Json* v = member(size, "volume")) s.volume = number(*v, "size: volume");
  if (const Json* n = member(size, "natoms")) {
    s.natoms = integer(*n, "size: natoms");
    // 0 is no size to the engine: refused in its words.
    if (s.natoms == 0) throw RecordError("--atoms 0: the atom count must be at least 1");
  }
  if ((member(size, "diameter") && s.diameter == 0.0) || (member(size, "volume") && s.volume == 0.0))
    throw RecordError(std::string("the ") + (member(size, "diameter") ? "diameter" : "volume") +
                      " 0 is not a positive finite number");
  if (const Json* rounding = member(size, "rounding")) {
    if (!member(size, "natoms")) throw RecordError("size: rounding goes with natoms");
    if (!named_value(kRoundings, text(*rounding, "size: rounding"), s.rounding))
      throw RecordError("size: rounding must be \"closest\", \"above\" or \"below\", not " + shown(*rounding));
  }
  std::vector<std::string> elements;
  if (const Json* element = member(size, "element")) {
    elements = elements_of(*element);
    r.element = elements.front();
  }
  const Json* structure = member(size, "structure");
  const Json* a = member(size, "a");
  const bool cell = !r.spec.cell_text.empty();
  if (cell) {
    // The cell's basis fills the solid; element renames its species.
    if (structure) throw RecordError("size: structure and the record's cell both give the filling's structure: give one");
    if (a) throw RecordError("size: a goes with a structure; the cell gives its own");
    r.spec.elements = elements;
    b.fill = true;
    return;
  }
  if (!structure) {
    if (member(size, "natoms")) throw RecordError("size: natoms needs the structure that fills the solid (or a cell)");
    if (a || member(size, "element")) throw RecordError("size: a and element go with a structure");
    return;
  }
  const std::string name = text(*structure, "size: structure");
  structure_system(name);  // an unknown name: the engine's message, with the names it knows
  b.fill = true;
  const double given_a = a ? number(*a, "size: a") : 0.0;
  b.lattice_kind = elements.size() > 1 ? 0 : legacy_kind(name);
  if (b.lattice_kind == 0) {
    // Any other built-in (or a legacy name given several species): the engine's structure, on the record's
    // lattice or, without one, on its own cell of edge a.
    r.spec.structure = name;
    r.spec.elements = elements;
  }
  if (r.spec.lattice.empty()) {
    if (!a) throw RecordError("size: the structure needs its lattice constant a");
    b.lattice_constant = given_a;
    return;
  }
  // With a lattice, the filling takes its a from the cell, as the command line does.
  const CrystalLattice lattice = parse_lattice(r.spec.lattice);
  if (b.lattice_kind != 0) {
    Control control;
    control.do_atomistic = 1;
    control.lattice_kind = b.lattice_kind;
    check_filling_lattice(lattice, control);
  }
  if (a && given_a != lattice.a)
    throw RecordError("size: a " + shown(Json(given_a)) + " differs from the lattice's a " + shown(Json(lattice.a)));
  b.lattice_constant = lattice.a;
}

std::string file_stem(const Json& id) {
  std::string stem;
  if (id.is_string()) {
    stem = id.get<std::string>();
  } else if (id.is_number_integer()) {
    stem = id.dump();
  } else {
    throw RecordError("export: the files are named <id>.<extension>: the id must be a string or an integer, not " +
                      shown(id));
  }
  if (stem.empty() || stem == "." || stem.find('/') != std::string::npos || stem.find("..") != std::string::npos)
    throw RecordError("export: the id " + shown(id) + " would name a file outside the export directory");
  for (const unsigned char c : stem) {
    if (c < 0x20 || c == 0x7f) throw RecordError("export: the id " + shown(id) + " holds a control character");
  }
  return stem;
}

void read_export(const Json& e, Request& r) {
  if (!e.is_object())
    throw RecordError("export must be an object such as {\"dir\": \"out\", \"formats\": [\"stl\"]}, not " + shown(e));
  known_keys(e, {"dir", "formats"}, "export: ");
  if (const Json* dir = member(e, "dir")) {
    r.dir = text(*dir, "export: dir");
    if (r.dir.empty()) throw RecordError("export: dir is empty");
  }
  const Json* formats = member(e, "formats");
  if (!formats) throw RecordError("export: no formats");
  if (!formats->is_array()) throw RecordError("export: formats must be a list such as [\"stl\", \"json\"]");
  for (const Json& f : *formats) {
    const std::string name = text(f, "export: each format");
    if (name == "all") {
      r.export_all = true;
      continue;
    }
    bool known = false;
    for (const auto& [n, format] : kFormats) {
      if (name == n) r.formats.insert(format), known = true;
    }
    if (!known)
      throw RecordError("unknown export format " + shown(f) +
                        " (known: stl, obj, vtk, geo, json, xyz, lammps, html, all)");
  }
  r.exports = !r.formats.empty() || r.export_all;
}

// The twinned key: {"kind": "decahedron" or "icosahedron", "twin_energy": G (default 0), "strain_energy": W (none:
// no strain term)}, as --twinned, --twin-energy and --strain-energy take them.
void read_twinned(const Json& t, Request& r) {
  if (!t.is_object())
    throw RecordError("twinned must be an object such as {\"kind\": \"decahedron\", \"twin_energy\": 0.015}, not " +
                      shown(t));
  known_keys(t, {"kind", "twin_energy", "strain_energy"}, "twinned: ");
  const Json* kind = member(t, "kind");
  if (!kind) throw RecordError("twinned: no kind (decahedron or icosahedron)");
  const std::string name = text(*kind, "twinned: kind");
  if (name != "decahedron" && name != "icosahedron")
    throw RecordError("unknown twinned particle " + shown(*kind) + " (known: decahedron, icosahedron)");
  TwinnedSpec spec;
  spec.kind = twinned_kind(name);
  if (const Json* g = member(t, "twin_energy")) spec.twin_energy = number(*g, "twinned: twin_energy");
  if (const Json* w = member(t, "strain_energy")) spec.strain_energy = number(*w, "twinned: strain_energy");
  r.twinned = spec;
}

// The record's JSON object as a Request; `r.id` is set first, so an error after it still names the record.
void read_record(const Json& record, Request& r) {
  if (!record.is_object())
    throw RecordError("the record is not a JSON object (one per line, such as {\"facets\": [...]})");
  if (const auto it = record.find("id"); it != record.end()) r.id = *it;
  known_keys(record,
             {"id", "facets", "lattice", "point_group", "cell", "size", "interface_energy", "energy_unit", "sites",
              "export", "twinned"},
             "");
  const Json* facets = member(record, "facets");
  if (!facets) throw RecordError("the record has no facets");
  if (!facets->is_array() || facets->empty())
    throw RecordError("facets must be a list of one or more facets such as {\"hkl\": [1, 1, 1], \"energy\": 1.0}");
  for (size_t i = 0; i < facets->size(); ++i) r.spec.facets.push_back(facet_of((*facets)[i], i + 1));
  if (const Json* lattice = member(record, "lattice")) r.spec.lattice = text(*lattice, "lattice");
  if (const Json* group = member(record, "point_group")) r.spec.point_group = text(*group, "point_group");
  BuildOptions& b = r.spec.build;
  if (const Json* cell = member(record, "cell")) {
    // The text of a POSCAR or an extended XYZ file (told apart as --cell tells them), lengths in angstrom.
    r.spec.cell_text = text(*cell, "cell");
    if (r.spec.cell_text.empty()) throw RecordError("cell is empty (the text of a POSCAR or an extended XYZ file)");
    b.fill = true;
  }
  if (const Json* size = member(record, "size")) read_size(*size, r);
  if (const Json* g = member(record, "interface_energy")) r.spec.interface_energy = number(*g, "interface_energy");
  if (const Json* unit = member(record, "energy_unit")) {
    if (!named_value(kEnergyUnits, text(*unit, "energy_unit"), r.spec.energy_unit))
      throw RecordError("energy_unit must be \"J/m2\" or \"eV/A2\", not " + shown(*unit));
  }
  b.threads = 1;
  // The atoms' sites are in the command line's summary whenever the filling is on.
  b.sites = b.fill;
  if (const Json* sites = member(record, "sites")) {
    b.sites = flag(*sites, "sites");
    if (b.sites && !b.fill) throw RecordError("sites need the atoms: give size.structure (and a) or a cell");
  }
  if (const Json* e = member(record, "export")) read_export(*e, r);
  if (const Json* t = member(record, "twinned")) read_twinned(*t, r);
}

// The formats a record's exports come to, settled as the command line settles them: `all` is every format that
// applies, xyz and lammps named without atoms are refused.
std::set<ExportFormat> settled_formats(const Request& r) {
  std::set<ExportFormat> formats = r.formats;
  const bool filled = r.spec.build.fill;
  for (const ExportFormat atom_format : {ExportFormat::xyz, ExportFormat::lammps}) {
    if (!filled && formats.count(atom_format))
      throw RecordError(std::string("export ") + format_name(atom_format) +
                        " needs the atoms: give size.structure or a cell");
  }
  if (r.export_all) {
    for (const auto& [name, format] : kFormats) {
      const bool atom_format = format == ExportFormat::xyz || format == ExportFormat::lammps;
      if ((atom_format && !filled) || (format == ExportFormat::html && !viewer_available())) continue;
      formats.insert(format);
    }
  }
  return formats;
}

// A filling whose atoms could not be counted in the files, or held in memory, is refused before it is made: the
// volume over the volume per atom.
void check_atom_estimate(const Request& r) {
  const BuildOptions& b = r.spec.build;
  const SizeSpec& s = r.spec.size;
  if (!b.fill || s.natoms != 0) return;
  double volume = s.volume;
  if (s.diameter != 0.0) volume = std::numbers::pi / 6.0 * s.diameter * s.diameter * s.diameter;
  const ParticleCrystal crystal = settle_particle_crystal(r.spec);
  if (s.diameter == 0.0 && s.volume == 0.0) {
    // The solid as given, without its atoms (and its base where the interface energy puts it).
    if (r.twinned) {
      ParticleSpec shape = r.spec;
      shape.build = BuildOptions{};
      volume = build_twinned_particle(shape, *r.twinned).surface.exact.volume;
    } else {
      BuildOptions shape;
      shape.interface_energy = r.spec.interface_energy;
      volume = build_model(particle_inputs(r.spec, crystal.crystal), shape).exact.volume;
    }
  }
  // The cell's volume per basis atom, of the structure the engine settles or of the legacy kind.
  const std::optional<Structure>& structure = crystal.structure;
  const FillingLattice lattice =
      structure ? structure_filling(*structure) : filling_lattice(b.lattice_kind, b.lattice_constant);
  const std::array<Vec3, 3>& v = lattice.vectors;
  const double per_atom = std::abs(dot(v[0], cross(v[1], v[2]))) / static_cast<double>(lattice.basis.size());
  const double estimate = volume / per_atom;
  if (std::isfinite(volume) && !(estimate > static_cast<double>(kMaxAtomTarget))) return;
  char about[32];
  std::snprintf(about, sizeof about, "%.2g", estimate);
  throw RecordError(std::string("the filling would hold about ") + about + " atoms, more than the " +
                    std::to_string(kMaxAtomTarget) + " a particle may have");
}

std::string error_line(const std::string& id, const std::string& message, long long line_number) {
  return "{\"id\":" + id + ",\"ok\":false,\"error\":" + json_string(message) + ",\"line\":" +
         std::to_string(line_number) + "}";
}

// A FileError's message without the command line's "tavex: ".
std::string file_message(const FileError& e) {
  const std::string m = e.what();
  return m.rfind("tavex: ", 0) == 0 ? m.substr(7) : m;
}

std::string run(const Json& record, Request& r) {
  read_record(record, r);
  std::set<ExportFormat> formats;
  std::string stem;
  if (r.exports) {
    stem = file_stem(r.id);
    formats = settled_formats(r);
    if (formats.count(ExportFormat::html)) require_viewer();
    if (formats.count(ExportFormat::obj) && stem.find(' ') != std::string::npos)
      throw RecordError("export: the OBJ file names its material file on one line: the id " + shown(r.id) +
                        " holds a blank");
  }
  check_atom_estimate(r);
  // A twinned particle's summary says whether its surface closed, as the command line's does; a single crystal's
  // planes that bound no solid are refused.
  std::optional<TwinnedParticle> twinned;
  std::optional<Model> single;
  if (r.twinned) {
    twinned = build_twinned_particle(r.spec, *r.twinned);
  } else {
    single = build_particle(r.spec);
  }
  const Model& m = twinned ? twinned->surface : *single;
  const TwinnedParticle* twin = twinned ? &*twinned : nullptr;
  if (!m.poly.closed && !twin) {
    const size_t e = m.poly.edges.size(), v = m.poly.vertices.size();
    throw RecordError("the planes bound no closed solid (open or empty): F - E + V = " +
                      std::to_string(m.poly.facet_count) + " - " + std::to_string(e) + " + " + std::to_string(v) +
                      " = " + std::to_string(static_cast<long long>(m.poly.facet_count) - static_cast<long long>(e) +
                                             static_cast<long long>(v)) +
                      ", not 2 (the command line: \"Is your solid closed ??? CHECK IT\")" +
                      (m.open.open ? "; " + open_direction_text(m.open) : std::string()));
  }
  if (!formats.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(r.dir, ec);
    if (ec) throw FileError(r.dir.string() + ": cannot be created: " + ec.message());
    Options o;
    o.dir = r.dir;
    o.exports = formats;
    o.element = r.element;
    write_exports(o, m, 1, stem, twin);
  }
  return json_text(m, LengthUnit::angstrom, LengthUnit::angstrom, /*atom_positions=*/false, /*one_line=*/true, twin);
}

}  // namespace

RecordOutput run_record(std::string_view line, long long line_number) {
  if (line.size() > kMaxRecordBytes) return {failed_record(line_number, kTooLong), false};
  Request r;
  std::string message;
  try {
    const Json record = Json::parse(line);
    try {
      const std::string summary = run(record, r);
      return {"{\"id\":" + shown(r.id) + ",\"ok\":true,\"summary\":" + summary + "}", true};
    } catch (const RecordError& e) {
      message = e.what();
    } catch (const FileError& e) {
      message = file_message(e);
    } catch (const CommandLineError& e) {
      message = e.what();
    } catch (const Error& e) {
      message = e.what();
    } catch (const std::bad_alloc&) {
      message = "out of memory";
    } catch (const std::exception& e) {
      message = std::string("internal error: ") + e.what();
    }
  } catch (const Json::exception& e) {
    // Only the parse throws these (the reading of the object checks each value's type first).
    const std::string what = e.what();
    const size_t bracket = what.find("] ");
    const std::string detail = bracket == std::string::npos ? what : what.substr(bracket + 2);
    if (line.find_first_not_of(" \t\r") == std::string_view::npos)
      message = "the line is empty (a record is one JSON object)";
    else if (dynamic_cast<const Json::out_of_range*>(&e))
      message = "a number of the record is not a finite double: " + detail;
    else
      message = "the record is not JSON: " + detail;
  }
  return {error_line(shown(r.id), message, line_number), false};
}

std::string batch_record(std::string_view line, long long line_number) { return run_record(line, line_number).line; }

std::string failed_record(long long line_number, const std::string& message) {
  return error_line("null", message, line_number);
}

}  // namespace tavex
