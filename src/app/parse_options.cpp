#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "app/cli.hpp"
#include "app/names.hpp"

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

struct OptionSpec {
  char short_name;  // 0: none
  std::string_view long_name;
  bool takes_value;
  std::function<void(Options&, std::string_view)> apply;
};

const std::array<OptionSpec, 16>& option_table() {
  static const std::array<OptionSpec, 16> table{{
      {'h', "help", false, [](Options& o, std::string_view) { o.help = true; }},
      {0, "version", false, [](Options& o, std::string_view) { o.version = true; }},
      {'C', "dir", true,
       [](Options& o, std::string_view v) {
         if (v.empty()) throw CommandLineError("option '--dir' needs a directory, found ''");
         o.dir = std::string(v);
       }},
      {0, "export", true, add_formats},
      {0, "element", true,
       [](Options& o, std::string_view v) {
         if (!element_mass(v)) throw CommandLineError("unknown element '" + std::string(v) + "'");
         o.element = std::string(v);
       }},
      {0, "length-unit", true,
       [](Options& o, std::string_view v) {
         for (const auto& [name, unit] : kUnits) {
           if (v == name) {
             o.length_unit = unit;
             return;
           }
         }
         throw CommandLineError("unknown length unit '" + std::string(v) + "' (known: angstrom, nm, bohr)");
       }},
      {0, "threads", true,
       [](Options& o, std::string_view v) { o.threads = positive_integer<unsigned>("--threads", v); }},
      {0, "no-scratch", false, [](Options& o, std::string_view) { o.no_scratch = true; }},
      {0, "sites", false, [](Options& o, std::string_view) { o.sites = true; }},
      {0, "atoms", true,
       [](Options& o, std::string_view v) { o.atoms_target = positive_integer<long long>("--atoms", v); }},
      {0, "lattice", true,
       [](Options& o, std::string_view v) {
         if (v.empty()) throw CommandLineError("option '--lattice' needs a value, found ''");
         o.lattice = std::string(v);
       }},
      {0, "point-group", true,
       [](Options& o, std::string_view v) {
         if (v.empty()) throw CommandLineError("option '--point-group' needs a value, found ''");
         o.point_group = std::string(v);
       }},
      {0, "twinned", true,
       [](Options& o, std::string_view v) {
         if (v != "decahedron" && v != "icosahedron")
           throw CommandLineError("unknown twinned particle '" + std::string(v) + "' (known: decahedron, icosahedron)");
         o.twinned = std::string(v);
       }},
      {0, "twin-energy", true,
       [](Options& o, std::string_view v) { o.twin_energy = nonnegative_real("--twin-energy", v); }},
      {0, "strain-energy", true,
       [](Options& o, std::string_view v) { o.strain_energy = nonnegative_real("--strain-energy", v); }},
      {0, "legacy", false, [](Options& o, std::string_view) { o.legacy = true; }},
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
  std::string twin_only;  // an option that only a twinned run takes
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
    if (spec->long_name == "twin-energy" || spec->long_name == "strain-energy" || spec->long_name == "legacy")
      twin_only = "--" + std::string(spec->long_name);
  }
  if (!twin_only.empty() && o.twinned.empty()) throw CommandLineError(twin_only + " needs --twinned");
  return o;
}

}  // namespace tavex
