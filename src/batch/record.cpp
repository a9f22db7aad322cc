// One batch record: its JSON read into a ParticleSpec, the particle built, its exports written, its output line.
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

#include "app/cli.hpp"
#include "app/names.hpp"
#include "batch/batch.hpp"
#include "exports/exports.hpp"
#include "io/errors.hpp"
#include "tavex/particle.hpp"
#include "tavex/twinned.hpp"
#include "viewer/viewer.hpp"

namespace tavex {

namespace {

using Json = nlohmann::json;

// A record the batch mode cannot take as written: what() is its error.
class RecordError : public std::runtime_error {
 public:
  explicit RecordError(const std::string& message) : std::runtime_error(message) {}
};

// The filling's structures by name (the legacy lattice kinds 1-4).
constexpr std::pair<std::string_view, int> kStructures[] = {{"sc", 1}, {"bcc", 2}, {"fcc", 3}, {"diamond", 4}};

constexpr std::pair<std::string_view, Rounding> kRoundings[] = {
    {"closest", Rounding::closest}, {"above", Rounding::above}, {"below", Rounding::below}};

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

int structure_kind(const std::string& name) {
  for (const auto& [n, kind] : kStructures) {
    if (name == n) return kind;
  }
  throw RecordError("size: the structure " + shown(Json(name)) +
                    " is not one the filling makes (sc, bcc, fcc, diamond)");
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
    const std::string name = text(*rounding, "size: rounding");
    bool found = false;
    for (const auto& [n, value] : kRoundings) {
      if (name == n) s.rounding = value, found = true;
    }
    if (!found) throw RecordError("size: rounding must be \"closest\", \"above\" or \"below\", not " + shown(*rounding));
  }
  if (const Json* element = member(size, "element")) {
    r.element = text(*element, "size: element");
    if (!element_mass(r.element)) throw RecordError("unknown element " + shown(*element));
  }
  const Json* structure = member(size, "structure");
  const Json* a = member(size, "a");
  if (!structure) {
    if (member(size, "natoms")) throw RecordError("size: natoms needs the structure that fills the solid (sc, bcc, fcc, diamond)");
    if (a || member(size, "element")) throw RecordError("size: a and element go with a structure");
    return;
  }
  b.fill = true;
  b.lattice_kind = structure_kind(text(*structure, "size: structure"));
  const std::optional<double> given_a = a ? std::optional<double>(number(*a, "size: a")) : std::nullopt;
  if (r.spec.lattice.empty()) {
    if (!given_a) throw RecordError("size: the structure needs its lattice constant a");
    b.lattice_constant = *given_a;
    return;
  }
  // With a cell, the filling takes its a from the cell, as the command line does.
  const CrystalLattice cell = parse_lattice(r.spec.lattice);
  Control control;
  control.do_atomistic = 1;
  control.lattice_kind = b.lattice_kind;
  check_filling_lattice(cell, control);
  if (given_a && *given_a != cell.a)
    throw RecordError("size: a " + shown(Json(*given_a)) + " differs from the lattice's a " + shown(Json(cell.a)));
  // The size search by atom count runs on the integer normals, which only an exactly cubic cell keeps.
  if (s.natoms != 0 && !is_exactly_cubic(cell))
    throw RecordError("size: natoms cannot be combined with the lattice " + shown(Json(r.spec.lattice)) +
                      " yet (only with an exactly cubic cell)");
  b.lattice_constant = cell.a;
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
  known_keys(record, {"id", "facets", "lattice", "point_group", "size", "sites", "export", "twinned"}, "");
  const Json* facets = member(record, "facets");
  if (!facets) throw RecordError("the record has no facets");
  if (!facets->is_array() || facets->empty())
    throw RecordError("facets must be a list of one or more facets such as {\"hkl\": [1, 1, 1], \"energy\": 1.0}");
  for (size_t i = 0; i < facets->size(); ++i) r.spec.facets.push_back(facet_of((*facets)[i], i + 1));
  if (const Json* lattice = member(record, "lattice")) r.spec.lattice = text(*lattice, "lattice");
  if (const Json* group = member(record, "point_group")) r.spec.point_group = text(*group, "point_group");
  if (const Json* size = member(record, "size")) read_size(*size, r);
  BuildOptions& b = r.spec.build;
  b.threads = 1;
  // The atoms' sites are in the command line's summary whenever the filling is on.
  b.sites = b.fill;
  if (const Json* sites = member(record, "sites")) {
    b.sites = flag(*sites, "sites");
    if (b.sites && !b.fill) throw RecordError("sites need the atoms: give size.structure (and a)");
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
      throw RecordError(std::string("export ") + format_name(atom_format) + " needs the atoms: give size.structure");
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
  if (s.diameter == 0.0 && s.volume == 0.0) {
    ParticleSpec shape = r.spec;
    shape.build = BuildOptions{};
    volume = r.twinned ? build_twinned_particle(shape, *r.twinned).surface.exact.volume
                       : build_particle(shape).exact.volume;
  }
  const double per_atom = b.lattice_constant * b.lattice_constant * b.lattice_constant /
                          static_cast<double>(filling_lattice(b.lattice_kind, b.lattice_constant).basis.size());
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
                      ", not 2 (the command line: \"Is your solid closed ??? CHECK IT\")");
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
