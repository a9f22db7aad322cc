#include <array>
#include <cmath>
#include <charconv>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "app/cli.hpp"
#include "app/names.hpp"
#include "tavex/errors.hpp"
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

double positive_real(std::string_view name, std::string_view text) {
  const double x = real_value(name, text);
  if (!(x > 0.0)) throw CommandLineError("option '" + std::string(name) + "' needs a positive number, found '" +
                                         std::string(text) + "'");
  return x;
}

// The value of an option that takes any text but an empty one.
std::string nonempty(std::string_view name, std::string_view v, const char* what) {
  if (v.empty()) throw CommandLineError("option '" + std::string(name) + "' needs " + what + ", found ''");
  return std::string(v);
}

void set_elements(Options& o, std::string_view list) {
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
  o.element = symbols.front();
  o.elements = symbols;
}

struct OptionSpec {
  char short_name;  // 0: none
  std::string_view long_name;
  bool takes_value;
  std::function<void(Options&, std::string_view)> apply;
};

const std::array<OptionSpec, 19>& option_table() {
  static const std::array<OptionSpec, 19> table{{
      {'h', "help", false, [](Options& o, std::string_view) { o.help = true; }},
      {0, "version", false, [](Options& o, std::string_view) { o.version = true; }},
      {'C', "dir", true,
       [](Options& o, std::string_view v) {
         if (v.empty()) throw CommandLineError("option '--dir' needs a directory, found ''");
         o.dir = std::string(v);
       }},
      {0, "export", true, add_formats},
      {0, "element", true, set_elements},
      {0, "length-unit", true,
       [](Options& o, std::string_view v) {
         if (!named_value(kUnits, v, o.length_unit))
           throw CommandLineError("unknown length unit '" + std::string(v) + "' (known: angstrom, nm, bohr)");
       }},
      {0, "threads", true,
       [](Options& o, std::string_view v) { o.threads = positive_integer<unsigned>("--threads", v); }},
      {0, "no-scratch", false, [](Options& o, std::string_view) { o.no_scratch = true; }},
      {0, "sites", false, [](Options& o, std::string_view) { o.sites = true; }},
      {0, "atoms", true,
       [](Options& o, std::string_view v) { o.atoms_target = positive_integer<long long>("--atoms", v); }},
      {0, "lattice", true, [](Options& o, std::string_view v) { o.lattice = nonempty("--lattice", v, "a value"); }},
      {0, "point-group", true,
       [](Options& o, std::string_view v) { o.point_group = nonempty("--point-group", v, "a value"); }},
      {0, "rounding", true,
       [](Options& o, std::string_view v) {
         if (!named_value(kRoundings, v, o.rounding))
           throw CommandLineError("unknown rounding '" + std::string(v) + "' (known: closest, above, below)");
         o.rounding_given = true;
       }},
      {0, "diameter", true, [](Options& o, std::string_view v) { o.diameter = positive_real("--diameter", v); }},
      {0, "volume", true, [](Options& o, std::string_view v) { o.volume = positive_real("--volume", v); }},
      {0, "structure", true,
       [](Options& o, std::string_view v) {
         try {
           structure_system(std::string(v));
         } catch (const UsageError& e) {
           throw CommandLineError(e.what());
         }
         o.structure = std::string(v);
       }},
      {0, "cell", true, [](Options& o, std::string_view v) { o.cell = nonempty("--cell", v, "a file"); }},
      {0, "energy-unit", true,
       [](Options& o, std::string_view v) {
         if (!named_value(kEnergyUnits, v, o.energy_unit))
           throw CommandLineError("unknown energy unit '" + std::string(v) + "' (known: J/m2, eV/A2)");
       }},
      {0, "interface-energy", true,
       [](Options& o, std::string_view v) { o.interface_energy = real_value("--interface-energy", v); }},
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

}  // namespace

Options parse_options(int argc, char** argv) {
  Options o;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (options_ended || word.size() < 2 || word[0] != '-') {
      throw CommandLineError("unexpected argument '" + std::string(word) + "'");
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
    if (spec->takes_value && !value) {
      if (i + 1 >= argc) throw CommandLineError("option '" + shown + "' needs a value");
      value = argv[++i];
    }
    spec->apply(o, value.value_or(std::string_view{}));
  }
  const int sizes = (o.atoms_target ? 1 : 0) + (o.diameter > 0.0 ? 1 : 0) + (o.volume > 0.0 ? 1 : 0);
  if (sizes > 1) throw CommandLineError("give one size: --atoms, --diameter or --volume");
  if (o.rounding_given && !o.atoms_target) throw CommandLineError("--rounding applies to --atoms, which is not given");
  if (!o.cell.empty() && !o.structure.empty())
    throw CommandLineError("--structure and --cell both give the filling's structure: give one");
  if (!o.cell.empty() && !o.lattice.empty())
    throw CommandLineError("--cell gives the lattice (its cell): --lattice cannot be given with it");
  return o;
}

}  // namespace tavex
