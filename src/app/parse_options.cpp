#include <array>
#include <cmath>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli.hpp"
#include "app/names.hpp"
#include "tavex/errors.hpp"
#include "tavex/inputs.hpp"
#include "tavex/structures.hpp"

namespace tavex {

namespace {

// A positive integer in decimal digits only (no sign, no blanks), within T.
template <class T>
T positive_integer(std::string_view name, std::string_view text) {
  T value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || text.front() == '-' || text.front() == '+' || ec != std::errc() || ptr != end ||
      value <= 0) {
    throw CommandLineError("option '" + std::string(name) + "' needs a positive integer, found '" + std::string(text) +
                     "'");
  }
  return value;
}

// A finite real of at least 0, written as a number and nothing else.
double nonnegative_real(std::string_view name, std::string_view text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || value < 0.0) {
    throw CommandLineError("option '" + std::string(name) + "' needs a finite number of at least 0, found '" +
                           std::string(text) + "'");
  }
  return value;
}

void add_formats(Options& o, std::string_view list) {
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    const std::string_view item = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
    if (item == "all") {
      o.export_all = true;
    } else {
      bool known = false;
      for (const auto& [name, format] : kFormats) {
        if (item == name) {
          o.exports.insert(format);
          known = true;
        }
      }
      if (!known) {
        if (item.empty()) throw CommandLineError("empty format in --export '" + std::string(list) + "'");
        throw CommandLineError("unknown export format '" + std::string(item) +
                         "' (known: stl, obj, vtk, geo, json, xyz, lammps, html, all)");
      }
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

// A real > 0 (finite), for the sizes.
double positive_real(std::string_view name, std::string_view text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || !(value > 0.0))
    throw CommandLineError("option '" + std::string(name) + "' needs a positive number, found '" + std::string(text) + "'");
  return value;
}

// A finite real, the whole word (a sign allowed).
double real_value(std::string_view name, std::string_view text) {
  double value = 0.0;
  std::string_view t = text;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  const char* end = t.data() + t.size();
  const auto [ptr, ec] = std::from_chars(t.data(), end, value);
  if (t.empty() || ec != std::errc() || ptr != end || !std::isfinite(value))
    throw CommandLineError("option '" + std::string(name) + "' needs a finite number, found '" + std::string(text) + "'");
  return value;
}

// The value of an option that takes any text but an empty one.
std::string nonempty(std::string_view name, std::string_view v, const char* what) {
  if (v.empty()) throw CommandLineError("option '" + std::string(name) + "' needs " + what + ", found ''");
  return std::string(v);
}

// --element A[,B...].
void set_elements(Options& o, std::string_view list) {
  o.elements = element_list(list);
  o.element = o.elements.front();
}

LengthUnit parse_unit(std::string_view v) {
  LengthUnit unit = LengthUnit::angstrom;
  if (!named_value(kUnits, v, unit))
    throw CommandLineError("unknown length unit '" + std::string(v) + "' (known: angstrom, nm, bohr)");
  return unit;
}

// The indices of a --facet: three or four signed one-digit indices written together ("111", "1-10", "10-11") or
// integers separated by commas ("1,1,0", "2,1,10"); four indices are (h k i l) with i = -(h + k).
Hkl parse_indices(std::string_view option, std::string_view text, std::string_view whole) {
  const auto bad = [&](const std::string& why) {
    return CommandLineError("option '" + std::string(option) + "' '" + std::string(whole) + "': " + why);
  };
  std::vector<int> v;
  if (text.find(',') != std::string_view::npos) {
    size_t start = 0;
    while (true) {
      const size_t comma = text.find(',', start);
      const std::string_view item = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
      int x = 0;
      const auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), x);
      if (item.empty() || ec != std::errc() || ptr != item.data() + item.size())
        throw bad("'" + std::string(item) + "' is not an integer index");
      v.push_back(x);
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
  } else {
    for (size_t i = 0; i < text.size(); ++i) {
      const bool minus = text[i] == '-';
      if (minus) ++i;
      if (i >= text.size() || text[i] < '0' || text[i] > '9')
        throw bad("the indices are digits, each with an optional '-' (\"1-10\"), or integers with commas (\"1,-1,0\")");
      v.push_back(minus ? -(text[i] - '0') : text[i] - '0');
    }
  }
  if (v.size() == 4) {
    if (v[2] != -(v[0] + v[1]))
      throw bad("four indices (h k i l) need i = -(h + k)");
    v.erase(v.begin() + 2);
  }
  if (v.size() != 3) throw bad("give three indices (h k l) or four (h k i l)");
  for (const int x : v) {
    if (x > kLargestIndex || x < -kLargestIndex)
      throw bad("an index is at most " + std::to_string(kLargestIndex) + " in magnitude");
  }
  if (v[0] == 0 && v[1] == 0 && v[2] == 0) throw bad("the indices are all zero");
  return {v[0], v[1], v[2]};
}

// --facet HKL=VALUE (type S) or --base HKL=VALUE (type B).
void add_facet(Options& o, std::string_view option, std::string_view text, char type) {
  const size_t eq = text.rfind('=');
  if (eq == std::string_view::npos)
    throw CommandLineError("option '" + std::string(option) + "' needs HKL=VALUE (e.g. 111=1.49), found '" +
                           std::string(text) + "'");
  FacetSpec f;
  f.type = type;
  f.hkl = parse_indices(option, text.substr(0, eq), text);
  const std::string_view value = text.substr(eq + 1);
  const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), f.value);
  if (value.empty() || ec != std::errc() || ptr != value.data() + value.size() || !std::isfinite(f.value) ||
      f.value < 0.0)
    throw CommandLineError("option '" + std::string(option) + "' '" + std::string(text) +
                           "': the value must be a number, 0 or more");
  o.facets.push_back(f);
}

// Which command takes an option: the legacy run, `tavex shape`, or both.
enum Scope : unsigned { kRun = 1, kShape = 2, kBoth = 3 };

struct OptionSpec {
  char short_name;  // 0: none
  std::string_view long_name;
  bool takes_value;
  unsigned scope;
  std::function<void(Options&, std::string_view)> apply;
};

const std::array<OptionSpec, 28>& option_table() {
  static const std::array<OptionSpec, 28> table{{
      {'h', "help", false, kBoth, [](Options& o, std::string_view) { o.help = true; }},
      {0, "version", false, kBoth, [](Options& o, std::string_view) { o.version = true; }},
      {'C', "dir", true, kBoth,
       [](Options& o, std::string_view v) {
         if (v.empty()) throw CommandLineError("option '--dir' needs a directory, found ''");
         o.dir = std::string(v);
       }},
      {0, "export", true, kBoth, add_formats},
      {0, "element", true, kBoth, set_elements},
      {0, "length-unit", true, kBoth, [](Options& o, std::string_view v) { o.length_unit = parse_unit(v); }},
      {0, "export-unit", true, kBoth, [](Options& o, std::string_view v) { o.export_unit = parse_unit(v); }},
      {0, "threads", true, kBoth,
       [](Options& o, std::string_view v) { o.threads = positive_integer<unsigned>("--threads", v); }},
      {0, "no-scratch", false, kRun, [](Options& o, std::string_view) { o.no_scratch = true; }},
      {0, "sites", false, kBoth, [](Options& o, std::string_view) { o.sites = true; }},
      {0, "atoms", true, kBoth,
       [](Options& o, std::string_view v) { o.atoms_target = positive_integer<long long>("--atoms", v); }},
      {0, "lattice", true, kBoth,
       [](Options& o, std::string_view v) { o.lattice = nonempty("--lattice", v, "a value"); }},
      {0, "point-group", true, kBoth,
       [](Options& o, std::string_view v) { o.point_group = nonempty("--point-group", v, "a value"); }},
      {0, "rounding", true, kBoth,
       [](Options& o, std::string_view v) {
         if (!named_value(kRoundings, v, o.rounding))
           throw CommandLineError("unknown rounding '" + std::string(v) + "' (known: closest, above, below)");
         o.rounding_given = true;
       }},
      {0, "cell", true, kBoth, [](Options& o, std::string_view v) { o.cell = nonempty("--cell", v, "a file"); }},
      {0, "energy-unit", true, kBoth,
       [](Options& o, std::string_view v) {
         if (!named_value(kEnergyUnits, v, o.energy_unit))
           throw CommandLineError("unknown energy unit '" + std::string(v) + "' (known: J/m2, eV/A2)");
       }},
      {0, "interface-energy", true, kBoth,
       [](Options& o, std::string_view v) { o.interface_energy = real_value("--interface-energy", v); }},
      {0, "facet", true, kShape, [](Options& o, std::string_view v) { add_facet(o, "--facet", v, 'S'); }},
      {0, "base", true, kShape, [](Options& o, std::string_view v) { add_facet(o, "--base", v, 'B'); }},
      {0, "legacy", false, kBoth, [](Options& o, std::string_view) { o.legacy = true; }},
      {0, "diameter", true, kBoth,
       [](Options& o, std::string_view v) { o.diameter = positive_real("--diameter", v); }},
      {0, "volume", true, kBoth, [](Options& o, std::string_view v) { o.volume = positive_real("--volume", v); }},
      {0, "structure", true, kBoth,
       [](Options& o, std::string_view v) {
         try {
           structure_system(std::string(v));
         } catch (const UsageError& e) {
           throw CommandLineError(e.what());
         }
         o.structure = std::string(v);
       }},
      {0, "title", true, kShape, [](Options& o, std::string_view v) { o.title = std::string(v); }},
      {0, "twinned", true, kBoth,
       [](Options& o, std::string_view v) {
         if (v != "decahedron" && v != "icosahedron")
           throw CommandLineError("unknown twinned particle '" + std::string(v) + "' (known: decahedron, icosahedron)");
         o.twinned = std::string(v);
       }},
      {0, "twin-energy", true, kBoth,
       [](Options& o, std::string_view v) { o.twin_energy = nonnegative_real("--twin-energy", v); }},
      {0, "strain-energy", true, kBoth,
       [](Options& o, std::string_view v) { o.strain_energy = nonnegative_real("--strain-energy", v); }},
  }};
  return table;
}

const OptionSpec* find_long(std::string_view name) {
  for (const auto& spec : option_table()) {
    if (spec.long_name == name) return &spec;
  }
  return nullptr;
}

const OptionSpec* find_short(char name) {
  for (const auto& spec : option_table()) {
    if (spec.short_name != 0 && spec.short_name == name) return &spec;
  }
  return nullptr;
}

// argv[first..argc-1] by the options of `scope`; a word that is not an option goes to `positional` (which throws
// when the command takes none).
template <class Positional>
Options parse_words(int argc, char** argv, int first, unsigned scope, Positional&& positional,
                    std::vector<std::string_view>* seen = nullptr) {
  Options o;
  bool options_ended = false;
  for (int i = first; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (options_ended || word.size() < 2 || word[0] != '-') {
      positional(o, word);
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    const OptionSpec* spec = nullptr;
    std::string shown;  // the option as the user spelled it, for messages
    std::optional<std::string_view> value;
    if (word[1] == '-') {
      const std::string_view body = word.substr(2);
      const size_t eq = body.find('=');
      const std::string_view name = body.substr(0, eq);
      shown = "--" + std::string(name);
      spec = find_long(name);
      if (!spec) throw CommandLineError("unknown option '" + shown + "'");
      if (eq != std::string_view::npos) {
        if (!spec->takes_value) throw CommandLineError("option '" + shown + "' takes no value");
        value = body.substr(eq + 1);
      }
    } else {
      shown = std::string(word.substr(0, 2));
      spec = find_short(word[1]);
      if (!spec) throw CommandLineError("unknown option '" + shown + "'");
      if (word.size() > 2) {
        if (!spec->takes_value) throw CommandLineError("option '" + shown + "' takes no value");
        value = word.substr(2);
      }
    }
    if ((spec->scope & scope) == 0) {
      throw CommandLineError(scope == kShape ? "option '" + shown + "' belongs to the run on Input_TAVEX.input, not to 'tavex shape'"
                                             : "option '" + shown + "' belongs to 'tavex shape'");
    }
    if (spec->takes_value && !value) {
      if (i + 1 >= argc) throw CommandLineError("option '" + shown + "' needs a value");
      value = argv[++i];
    }
    spec->apply(o, value.value_or(std::string_view{}));
    if (seen) seen->push_back(spec->long_name);
  }
  // Options each valid, but not together.
  const int sizes = (o.atoms_target ? 1 : 0) + (o.diameter > 0.0 ? 1 : 0) + (o.volume > 0.0 ? 1 : 0);
  if (sizes > 1) throw CommandLineError("give one size: --atoms, --diameter or --volume");
  if (o.rounding_given && !o.atoms_target) throw CommandLineError("--rounding applies to --atoms, which is not given");
  if (!o.cell.empty() && !o.structure.empty())
    throw CommandLineError("--structure and --cell both give the filling's structure: give one");
  if (!o.cell.empty() && !o.lattice.empty())
    throw CommandLineError("--cell gives the lattice (its cell): --lattice cannot be given with it");
  return o;
}

// The options that only a twinned particle takes (the run's --legacy among them: `tavex shape` has its own), and its
// size, which is its atom count (its energies are the w as read, before any factor).
void check_twinned_words(const Options& o, const std::vector<std::string_view>& seen, unsigned scope) {
  for (const std::string_view name : seen)
    if (o.twinned.empty() && (name == "twin-energy" || name == "strain-energy" || (name == "legacy" && scope == kRun)))
      throw CommandLineError("--" + std::string(name) + " needs --twinned");
  if (!o.twinned.empty() && (o.diameter > 0.0 || o.volume > 0.0))
    throw CommandLineError("--twinned: a twinned particle is sized by --atoms only (not by --diameter or --volume yet)");
  // Its energies are the facet values as given: a unit would be taken and not applied.
  for (const std::string_view name : seen)
    if (!o.twinned.empty() && (name == "energy-unit" || name == "interface-energy"))
      throw CommandLineError("--twinned: --" + std::string(name) + " is not taken for a twinned particle (its energies are the facet values, in their own unit)");
}

}  // namespace

std::vector<std::string> element_list(std::string_view list) {
  std::vector<std::string> symbols;
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    const std::string_view item = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
    if (!element_mass(item)) throw CommandLineError("unknown element '" + std::string(item) + "'");
    symbols.emplace_back(item);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return symbols;
}

Options parse_options(int argc, char** argv) {
  std::vector<std::string_view> seen;
  Options o = parse_words(
      argc, argv, 1, kRun,
      [](Options&, std::string_view word) { throw CommandLineError("unexpected argument '" + std::string(word) + "'"); },
      &seen);
  check_twinned_words(o, seen, kRun);
  return o;
}

Options parse_shape_options(int argc, char** argv) {
  std::vector<std::string_view> seen;
  Options o = parse_words(
      argc, argv, 2, kShape,
      [](Options& o, std::string_view word) {
        if (!o.facet_file.empty())
          throw CommandLineError("one facet file at most: '" + o.facet_file + "' and '" + std::string(word) + "'");
        if (word.empty()) throw CommandLineError("the facet file name is empty");
        o.facet_file = std::string(word);
      },
      &seen);
  check_twinned_words(o, seen, kShape);
  return o;
}

}  // namespace tavex
