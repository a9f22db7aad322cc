// The Python module's native part: the engine (build_particle) and the writers, called with the GIL released.
// The Python package (python/tavex/__init__.py) gives the names users know; this file only converts values.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/cli.hpp"
#include "app/names.hpp"
#include "app/run.hpp"
#include "app/version.hpp"
#include "batch/batch.hpp"
#include "core/parallel_for.hpp"
#include "core/threads.hpp"
#include "exports/exports.hpp"
#include "io/errors.hpp"
#include "io/result_file.hpp"
#include "io/text_out.hpp"
#include "io/output_dir.hpp"
#include "legacy/legacy.hpp"
#include "tavex/crystal.hpp"
#include "tavex/errors.hpp"
#include "tavex/particle.hpp"
#include "tavex/structures.hpp"
#include "tavex/twinned.hpp"
#include "viewer/viewer.hpp"

namespace py = pybind11;

namespace tavex {
namespace {

// One family as the package hands it over: type letter, Miller indices, w, legacy multiplicity code.
using FacetTuple = std::tuple<std::string, long long, long long, long long, double, int>;

// The Python exception types, made once at import.
PyObject* input_error_type = nullptr;
PyObject* usage_error_type = nullptr;
PyObject* internal_error_type = nullptr;

const char* reason_name(InputError::Reason r) {
  using R = InputError::Reason;
  switch (r) {
    case R::lattice_constant:
      return "lattice_constant";
    case R::lattice_kind:
      return "lattice_kind";
    case R::hexagonal_c:
      return "hexagonal_c";
    case R::multiplicity_code:
      return "multiplicity_code";
    case R::negative_value:
      return "negative_value";
    case R::type_letter:
      return "type_letter";
    case R::zero_indices:
      return "zero_indices";
    case R::b_without_trace:
      return "b_without_trace";
    case R::marker:
      return "marker";
    case R::index_too_large:
      return "index_too_large";
    case R::other:
      break;
  }
  return "other";
}

// Raises the Python error of `type` with `message` and the attributes reason and value.
void raise_with(PyObject* type, const std::string& message, const char* reason, const std::string& value) {
  py::object error = py::reinterpret_borrow<py::object>(type)(message);
  error.attr("reason") = reason;
  error.attr("value") = value.empty() ? py::object(py::none()) : py::object(py::str(value));
  PyErr_SetObject(type, error.ptr());
}

// The fill of a construction: the legacy lattice kind (1 sc, 2 bcc, 3 fcc, 4 diamond, 5 simple hexagonal), its
// constant, c for kind 5, the rows by falling z.
struct Fill {
  int kind = 0;
  double a = 0.0;
  double c = 0.0;
  bool sort = false;
};

// A finished construction, shared by the Python objects that show parts of it; never changed after it is built.
struct Handle {
  std::shared_ptr<const Model> model;
  const Model& m() const { return *model; }
  // A twinned particle, whose surface `model` is (null for a single crystal): its summary, geometry and page.
  std::shared_ptr<const TwinnedParticle> twinned = nullptr;
};

std::vector<FacetSpec> facet_specs(const std::vector<FacetTuple>& facets) {
  std::vector<FacetSpec> out;
  out.reserve(facets.size());
  int number = 0;
  for (const auto& [type, h, k, l, value, code] : facets) {
    ++number;
    for (const long long i : {h, k, l}) {
      if (i > kLargestIndex || i < -kLargestIndex)
        throw InputError(index_too_large(i, number), InputError::Reason::index_too_large, {}, 0, std::to_string(i));
    }
    FacetSpec f;
    f.type = type.size() == 1 ? type[0] : '?';
    f.hkl = {static_cast<int>(h), static_cast<int>(k), static_cast<int>(l)};
    f.value = value;
    f.code = code;
    out.push_back(f);
  }
  return out;
}

Rounding rounding_of(const std::string& name) {
  if (name == "closest") return Rounding::closest;
  if (name == "above") return Rounding::above;
  if (name == "below") return Rounding::below;
  throw UsageError("rounding '" + name + "': expected closest, above or below");
}

// Small models freed while the GIL is held wait, a few at most, for their thread's next engine call, which frees
// them without it: a model's arrays take microseconds to free, which the other threads of a pool would wait for.
// A model with many atoms is freed at once (its memory is not held back).
struct Unfreed {
  static constexpr size_t kMost = 8;
  static constexpr size_t kMostAtoms = 4096;
  std::vector<Model*> models;
  Unfreed() { models.reserve(kMost); }
  ~Unfreed() { free_all(); }
  void free_all() {
    for (Model* m : models) delete m;
    models.clear();
  }
};
thread_local Unfreed unfreed;

std::shared_ptr<Model> held(Model&& model) {
  return std::shared_ptr<Model>(new Model(std::move(model)), [](Model* p) {
    if (PyGILState_Check() && unfreed.models.size() < Unfreed::kMost &&
        p->atoms.positions.size() <= Unfreed::kMostAtoms) {
      unfreed.models.push_back(p);
    } else {
      delete p;
    }
  });
}

// The crystal structure of a construction besides a legacy Fill: a built-in by name (on the lattice, or without
// one on its own cell of edge a), or the text of a cell file (its cell the crystal's); the species' symbols;
// fill: its atoms too (false: the crystal only).
struct StructureSpec {
  std::string structure;
  double a = 0.0;
  std::string cell;
  std::string cell_source = "cell";
  std::vector<std::string> elements;
  bool fill = true;
};

// What every construction's ParticleSpec takes alike: the facets, the cell and group, the title, an atom count and its
// rounding, a legacy filling (its sites analysed) and the threads.
void set_common(ParticleSpec& spec, const std::vector<FacetTuple>& facets, const std::string& lattice,
                const std::string& point_group, const std::string& title, long long natoms,
                const std::string& rounding, const std::optional<Fill>& fill, unsigned threads) {
  spec.facets = facet_specs(facets);
  spec.lattice = lattice;
  spec.point_group = point_group;
  spec.title = title;
  spec.size.natoms = natoms;
  spec.size.rounding = rounding_of(rounding);
  spec.build.threads = threads;
  if (fill) {
    spec.build.fill = true;
    spec.build.lattice_kind = fill->kind;
    spec.build.lattice_constant = fill->a;
    spec.build.hexagonal_c = fill->c;
    spec.build.sort_by_z = fill->sort;
    spec.build.sites = true;
  }
}

Handle build(const std::vector<FacetTuple>& facets, const std::string& lattice, const std::string& point_group,
             const std::string& title, double diameter, double volume, long long natoms, const std::string& rounding,
             std::optional<Fill> fill, unsigned threads, std::optional<StructureSpec> structure,
             std::optional<double> interface_energy, const std::string& energy_unit, double energy_factor) {
  ParticleSpec spec;
  spec.energy_factor = energy_factor;
  if (!energy_unit.empty() && !named_value(kEnergyUnits, energy_unit, spec.energy_unit))
    throw UsageError("energy_unit '" + energy_unit + "': expected J/m2 or eV/A2");
  spec.interface_energy = interface_energy;
  if (structure) {
    spec.structure = structure->structure;
    spec.cell_text = structure->cell;
    spec.cell_source = structure->cell_source;
    spec.elements = structure->elements;
    spec.fill_structure = structure->fill;
    spec.build.fill = structure->fill;
    spec.build.sites = structure->fill;
    if (structure->a > 0.0) spec.build.lattice_constant = structure->a;
  }
  set_common(spec, facets, lattice, point_group, title, natoms, rounding, fill, threads);
  spec.size.diameter = diameter;
  spec.size.volume = volume;
  std::shared_ptr<Model> m;
  {
    py::gil_scoped_release free;
    unfreed.free_all();
    m = held(build_particle(spec));
  }
  // A particle scaled to a diameter or a volume is the particle of its scaled values (scaled() derives it, a
  // pickle rebuilds it from them): its summary carries no size asked for, only its factor stays.
  m->size.diameter = 0.0;
  m->size.volume = 0.0;
  m->size.reached = 0.0;
  return {std::move(m)};
}

// The twinned particle (build_twinned_particle) of the families: kind "decahedron" or "icosahedron", the twin
// energy, the strain energy density (none: no strain term); with `fill` the filling (the engine takes kind 3, fcc;
// its sites analysed) and natoms its atom count (0: the particle at the families' own size).
Handle build_twin_handle(const std::vector<FacetTuple>& facets, const std::string& lattice,
                         const std::string& point_group, const std::string& title, const std::string& kind,
                         double twin_energy, std::optional<double> strain_energy, long long natoms,
                         const std::string& rounding, std::optional<Fill> fill, unsigned threads) {
  ParticleSpec spec;
  set_common(spec, facets, lattice, point_group, title, natoms, rounding, fill, threads);
  TwinnedSpec twinned;
  twinned.kind = twinned_kind(kind);
  twinned.twin_energy = twin_energy;
  twinned.strain_energy = strain_energy;
  std::shared_ptr<TwinnedParticle> p;
  {
    py::gil_scoped_release free;
    p = std::make_shared<TwinnedParticle>(build_twinned_particle(spec, twinned));
  }
  // The surface model lives in the particle: one owner for both.
  return {std::shared_ptr<const Model>(p, &p->surface), p};
}

// The families of the legacy input files, read and checked as the command line reads them, with the engine's
// messages: the facet file at `facet_path` (named `display`), and the control file Input_TAVEX.input in
// `control_dir` when that is not empty (its title, mode 1 and filling; its facet file name is not used).
py::dict read_legacy(const std::string& facet_path, const std::string& display, const std::string& control_dir,
                     const std::string& lattice, const std::string& point_group) {
  Inputs inputs;
  std::optional<Fill> fill;
  {
    py::gil_scoped_release free;
    TextBuffer console;  // the control file's echo goes to memory
    try {
      const Crystal crystal = settle_crystal(lattice, point_group);
      Control control;
      if (!control_dir.empty()) control = read_control_file(OutputDir(control_dir), console);
      control.facet_file = display;
      const double c = crystal.lattice ? fill_from_cell(*crystal.lattice, control, console) : 0.0;
      inputs = make_inputs(read_families(facet_path, display, nullptr), crystal, control);
      if (control.do_atomistic != 0) {
        if (control.lattice_kind == 5 && c == 0.0)
          throw UsageError("type_lattice 5 in the control file needs c: give lattice='hexagonal:a,c'");
        check_lattice_constant(control.lattice_constant);
        fill = Fill{control.lattice_kind, control.lattice_constant, c, control.sort_atoms != 0};
      }
    } catch (const Stop& s) {
      // A bad control value: the last line the legacy dialogue printed names it.
      console.flush();
      std::string text = s.has_text() ? s.text() : console.take();
      while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
      const size_t line = text.rfind('\n');
      if (line != std::string::npos) text = text.substr(line + 1);
      throw InputError(text.substr(text.find_first_not_of(' ') == std::string::npos ? 0 : text.find_first_not_of(' ')));
    } catch (const FileError& e) {
      // A read error names the file and the line: the command line's words without its "tavex: ".
      std::string text = e.what();
      if (text.rfind("tavex: ", 0) == 0) text = text.substr(7);
      throw InputError(text);
    }
  }
  py::list families;
  for (const Family& f : inputs.families)
    families.append(py::make_tuple(std::string(1, f.type), f.hkl[0], f.hkl[1], f.hkl[2], f.w, f.code));
  py::dict out;
  out["title"] = inputs.control.title;
  out["families"] = families;
  if (fill) {
    out["fill"] = py::make_tuple(fill->kind, fill->a, fill->c, fill->sort);
  } else {
    out["fill"] = py::none();
  }
  return out;
}

py::array_t<double> vec3_array(const std::vector<Vec3>& v, const Atoms* rows = nullptr) {
  py::array_t<double> a({static_cast<py::ssize_t>(v.size()), static_cast<py::ssize_t>(3)});
  auto w = a.mutable_unchecked<2>();
  for (size_t i = 0; i < v.size(); ++i) {
    const Vec3& p = v[rows ? rows->atom_of_row(i) : i];
    for (int k = 0; k < 3; ++k) w(static_cast<py::ssize_t>(i), k) = p[static_cast<size_t>(k)];
  }
  return a;
}

py::tuple vec3_tuple(const Vec3& v) { return py::make_tuple(v[0], v[1], v[2]); }

py::dict measures(const Handle& h) {
  const Model& m = h.m();
  const ExactMeasures& s = m.exact;
  py::dict d;
  d["closed"] = m.poly.closed;
  d["faces"] = m.poly.facet_count;
  d["edges"] = m.poly.edges.size();
  d["vertices"] = m.poly.vertices.size();
  d["area"] = s.area;
  d["volume"] = s.volume;
  d["surface_energy"] = s.surface_energy;
  d["weighted_surface_energy"] = s.weighted_surface_energy;
  d["anisotropy"] = s.anisotropy;
  d["shape_factor"] = s.shape_factor;
  d["effective_radius"] = s.effective_radius;
  d["edge_length"] = s.edge_length;
  py::list families;
  for (size_t k = 0; k < m.inputs.families.size(); ++k) {
    const ExactFamily& e = s.families[k];
    py::dict f;
    f["w"] = m.inputs.families[k].w;
    f["planes"] = e.planes;
    f["planes_on_solid"] = e.planes_on_solid;
    f["area"] = e.area;
    f["area_fraction"] = e.area_fraction;
    f["beta"] = e.beta;
    families.append(f);
  }
  d["families"] = families;
  d["size_factor"] = m.size.factor;
  return d;
}

// One measure of every family, in family order ("area" or "area_fraction"): the per-form dicts need no more.
py::list family_values(const Handle& h, const std::string& name) {
  double ExactFamily::*field = nullptr;
  if (name == "area") field = &ExactFamily::area;
  else if (name == "area_fraction") field = &ExactFamily::area_fraction;
  else throw UsageError("family_values: unknown measure '" + name + "'");
  const std::vector<ExactFamily>& families = h.m().exact.families;
  py::list out(families.size());
  for (size_t k = 0; k < families.size(); ++k) out[k] = families[k].*field;
  return out;
}

py::list facets(const Handle& h) {
  const Model& m = h.m();
  py::list out;
  for (size_t p = 0; p < m.planes.planes.size(); ++p) {
    const Facet& f = m.poly.facets[p];
    if (f.polygon.empty()) continue;
    const Plane& pl = m.planes.planes[p];
    const ExactFacet& e = m.exact.facets[p];
    py::dict d;
    d["plane"] = p;
    d["family"] = pl.family;
    d["type"] = std::string(1, pl.type);
    d["hkl"] = py::make_tuple(pl.hkl[0], pl.hkl[1], pl.hkl[2]);
    d["normal"] = vec3_tuple(e.normal);
    d["w"] = pl.w;
    d["area"] = e.area;
    d["beta"] = e.beta;
    d["barycenter"] = vec3_tuple(e.barycentre);
    d["polygon"] = f.polygon;
    out.append(d);
  }
  return out;
}

py::array_t<long long> edge_array(const Handle& h) {
  const auto& edges = h.m().poly.edges;
  py::array_t<long long> a({static_cast<py::ssize_t>(edges.size()), static_cast<py::ssize_t>(2)});
  auto w = a.mutable_unchecked<2>();
  for (size_t e = 0; e < edges.size(); ++e) {
    w(static_cast<py::ssize_t>(e), 0) = edges[e][0];
    w(static_cast<py::ssize_t>(e), 1) = edges[e][1];
  }
  return a;
}

// The atoms in the rows of the cell file: positions, coordination numbers, site names, and the filling's facts.
py::dict atoms(const Handle& h) {
  const Model& m = h.m();
  const Atoms& at = m.atoms;
  const Sites& s = m.sites;
  const size_t n = at.positions.size();
  py::dict d;
  d["positions"] = vec3_array(at.positions, &at);
  py::array_t<int> cn(static_cast<py::ssize_t>(n));
  py::array_t<std::uint8_t> site(static_cast<py::ssize_t>(n));  // SiteKind values: the package names them
  auto c = cn.mutable_unchecked<1>();
  auto k = site.mutable_unchecked<1>();
  for (size_t r = 0; r < n; ++r) {
    const size_t i = at.atom_of_row(r);
    c(static_cast<py::ssize_t>(r)) = s.analysed ? s.cn[i] : 0;
    k(static_cast<py::ssize_t>(r)) = s.analysed ? static_cast<std::uint8_t>(s.kind[i]) : std::uint8_t{0};
  }
  d["cn"] = cn;
  d["site"] = site;
  d["count"] = n;
  d["surface"] = s.surface;
  d["dispersion"] = s.dispersion();
  d["factor"] = m.size.factor;
  d["target"] = m.size.target;
  // Per row its species (0-based) and the species' symbols (empty when the structure names none).
  py::array_t<int> species(static_cast<py::ssize_t>(n));
  auto sp = species.mutable_unchecked<1>();
  for (size_t r = 0; r < n; ++r) sp(static_cast<py::ssize_t>(r)) = at.species_of(at.atom_of_row(r));
  d["species"] = species;
  d["symbols"] = at.lattice.symbols;
  d["structure"] = at.lattice.structure;
  d["lattice_constant"] = at.lattice.a;
  return d;
}

// A copy of the model whose --atoms size block says `target` and `factor` (the filling rebuilt at that factor).
Handle with_size(const Handle& h, long long target, double factor) {
  auto m = held(Model(h.m()));
  m->size.target = target;
  m->size.factor = factor;
  m->size.count = static_cast<long long>(m->atoms.positions.size());
  return {std::move(m)};
}

std::string summary_json(const Handle& h, bool atom_positions) {
  py::gil_scoped_release free;
  return json_text(h.m(), LengthUnit::angstrom, LengthUnit::angstrom, atom_positions, false, h.twinned.get());
}

std::string page_text(const Handle& h) {
  py::gil_scoped_release free;
  const Model& m = h.m();
  return view_html_text(m.inputs.control.title, json_text(m, LengthUnit::angstrom, LengthUnit::angstrom, /*atom_positions=*/true,
                                                          false, h.twinned.get()));
}

void put_file(const std::string& path, const std::string& bytes) {
  ResultFile out = ResultFile::open(path);
  out.put(bytes);
  out.close();
}

// Writes one export format to `path` (atomically, as the command line writes its results). format: stl, obj (with
// `mtl` beside it, named `mtl_name` in the OBJ file), vtk, geo, json, html, xyz, lammps.
void write_format(const Handle& h, const std::string& format, const std::string& path, const std::string& mtl,
                  const std::string& mtl_name, const std::string& element, unsigned threads) {
  const Model& m = h.m();
  if ((format == "xyz" || format == "lammps") && !element_mass(element))
    throw UsageError("unknown element '" + element + "' (one of the 118 chemical symbols, or X)");
  py::gil_scoped_release free;
  if (format == "stl") {
    put_file(path, stl_bytes(m, LengthUnit::angstrom));
  } else if (format == "obj") {
    put_file(mtl, mtl_text(m.inputs));
    put_file(path, obj_text(m, LengthUnit::angstrom, mtl_name));
  } else if (format == "vtk") {
    put_file(path, vtk_text(m, LengthUnit::angstrom));
  } else if (format == "geo") {
    put_file(path, h.twinned ? twinned_geo_text(*h.twinned, LengthUnit::angstrom) : geo_text(m, LengthUnit::angstrom));
  } else if (format == "json") {
    put_file(path, json_text(m, LengthUnit::angstrom, LengthUnit::angstrom, false, false, h.twinned.get()));
  } else if (format == "html") {
    put_file(path, view_html_text(m.inputs.control.title,
                                  json_text(m, LengthUnit::angstrom, LengthUnit::angstrom, true, false, h.twinned.get())));
  } else if (format == "xyz" || format == "lammps") {
    ResultFile out = ResultFile::open(path);
    write_atom_exports(m, format == "xyz" ? &out : nullptr, format == "lammps" ? &out : nullptr, element,
                       LengthUnit::angstrom, threads);
    out.close();
  } else {
    throw UsageError("unknown export format '" + format + "'");
  }
}

// The output lines of batch records (JSON texts), record i on line line_numbers[i], computed on up to `threads`
// threads (0: every core) without the GIL; in the order of the records whatever the count.
std::vector<std::string> batch_lines(const std::vector<std::string>& records, const std::vector<long long>& line_numbers,
                                     unsigned threads) {
  if (line_numbers.size() != records.size()) throw UsageError("batch_lines: one line number per record");
  py::gil_scoped_release free;
  return parallel_for(records.size(), resolve_thread_count(threads),
                      [&](size_t i) { return batch_record(records[i], line_numbers[i]); });
}

// Every Particle without a point group asks this under the GIL, which a pool's other threads wait for: the last
// few answers are kept (the GIL, held here, guards them; an error keeps nothing).
std::string holohedry_of(const std::string& lattice) {
  static std::vector<std::pair<std::string, std::string>> recent;
  for (const auto& [text, symbol] : recent)
    if (text == lattice) return symbol;
  std::string symbol = holohedry(parse_lattice(lattice));
  if (recent.size() >= 16) recent.erase(recent.begin());
  recent.emplace_back(lattice, symbol);
  return symbol;
}

// The holohedry of a cell text's cell, as `tavex shape` takes it for a --cell without --point-group.
std::string cell_holohedry(const std::string& text, const std::string& source) {
  return holohedry(structure_from_cell(parse_cell_text(text, source), source).lattice);
}

// The cell of a --lattice text, for the package's checks of a filling against it.
py::dict lattice_info(const std::string& text) {
  const CrystalLattice lat = parse_lattice(text);
  py::dict d;
  d["a"] = lat.a;
  d["b"] = lat.b;
  d["c"] = lat.c;
  d["alpha"] = lat.alpha;
  d["beta"] = lat.beta;
  d["gamma"] = lat.gamma;
  d["cubic"] = is_cubic(lat);
  d["exactly_cubic"] = is_exactly_cubic(lat);
  d["hexagonal"] = is_hexagonal(lat);
  return d;
}

}  // namespace
}  // namespace tavex

PYBIND11_MODULE(_tavex, mod) {
  using namespace tavex;
  mod.doc() = "TAVEX's engine: the Wulff construction, its measures, the atomistic filling and the export writers.";

  static py::exception<InputError> input_error(mod, "InputError", PyExc_ValueError);
  static py::exception<UsageError> usage_error(mod, "UsageError", input_error.ptr());
  static py::exception<InternalError> internal_error(mod, "InternalError", PyExc_RuntimeError);
  input_error_type = input_error.ptr();
  usage_error_type = usage_error.ptr();
  internal_error_type = internal_error.ptr();
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const InputError& e) {
      raise_with(input_error_type, e.what(), reason_name(e.reason()), e.value());
    } catch (const UsageError& e) {
      raise_with(usage_error_type, e.what(), "usage", {});
    } catch (const InternalError& e) {
      PyErr_SetString(internal_error_type, e.what());
    } catch (const FileError& e) {
      // A result file that cannot be written: the system's words, as OSError.
      std::string text = e.what();
      if (text.rfind("tavex: ", 0) == 0) text = text.substr(7);
      PyErr_SetString(PyExc_OSError, text.c_str());
    }
  });

  py::class_<Fill>(mod, "Fill")
      .def(py::init([](int kind, double a, double c, bool sort) { return Fill{kind, a, c, sort}; }), py::arg("kind"),
           py::arg("a"), py::arg("c") = 0.0, py::arg("sort") = false)
      .def_readonly("kind", &Fill::kind);

  py::class_<StructureSpec>(mod, "Structure")
      .def(py::init([](std::string structure, double a, std::string cell, std::string cell_source,
                       std::vector<std::string> elements, bool fill) {
             return StructureSpec{std::move(structure), a, std::move(cell), std::move(cell_source),
                                  std::move(elements), fill};
           }),
           py::arg("structure") = "", py::arg("a") = 0.0, py::arg("cell") = "", py::arg("cell_source") = "cell",
           py::arg("elements") = std::vector<std::string>{}, py::arg("fill") = true);

  py::class_<Handle>(mod, "Model")
      .def_property_readonly("vertices", [](const Handle& h) { return vec3_array(h.m().poly.vertices); })
      .def_property_readonly("edges", &edge_array)
      .def_property_readonly("facets", &facets)
      .def_property_readonly("measures", &measures)
      .def("family_values", &family_values, py::arg("name"))
      .def_property_readonly("filled", [](const Handle& h) { return h.m().atoms.filled; })
      .def_property_readonly("atoms", &atoms)
      .def("with_size", &with_size, py::arg("target"), py::arg("factor"))
      .def("summary_json", &summary_json, py::arg("atom_positions") = false)
      .def("page", &page_text)
      .def("write", &write_format, py::arg("format"), py::arg("path"), py::arg("mtl") = "",
           py::arg("mtl_name") = "", py::arg("element") = "X", py::arg("threads") = 1);

  mod.def("build", &build, py::arg("facets"), py::arg("lattice"), py::arg("point_group"), py::arg("title") = "",
          py::arg("diameter") = 0.0, py::arg("volume") = 0.0, py::arg("natoms") = 0,
          py::arg("rounding") = "closest", py::arg("fill") = py::none(), py::arg("threads") = 1,
          py::arg("structure") = py::none(), py::arg("interface_energy") = py::none(), py::arg("energy_unit") = "",
          py::arg("energy_factor") = 1.0);
  mod.def("build_twinned", &build_twin_handle, py::arg("facets"), py::arg("lattice"), py::arg("point_group"),
          py::arg("title"), py::arg("kind"), py::arg("twin_energy") = 0.0, py::arg("strain_energy") = py::none(),
          py::arg("natoms") = 0, py::arg("rounding") = "closest", py::arg("fill") = py::none(),
          py::arg("threads") = 1);
  mod.def("structure_names", &structure_names);
  mod.def("structure_system", &structure_system, py::arg("name"));
  mod.def("cell_holohedry", &cell_holohedry, py::arg("text"), py::arg("source") = "cell");
  mod.def("read_legacy", &read_legacy, py::arg("facet_path"), py::arg("display"), py::arg("control_dir"),
          py::arg("lattice"), py::arg("point_group"));
  mod.def("batch_lines", &batch_lines, py::arg("records"), py::arg("line_numbers"), py::arg("threads") = 1);
  mod.def("holohedry", &holohedry_of, py::arg("lattice"));
  mod.def("lattice_info", &lattice_info, py::arg("lattice"));
  mod.def("viewer_available", &viewer_available);
  mod.attr("__version__") = kVersion;
  py::list sites;
  for (int k = 0; k < kSiteKinds; ++k) sites.append(std::string(site_name(static_cast<SiteKind>(k))));
  mod.attr("site_names") = sites;
}
