// The command line: what each option sets, what is refused and how `all` and the atom formats meet the run.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "app/cli.hpp"

namespace tavex {
namespace {

Options parse(std::vector<std::string> words) {
  words.insert(words.begin(), "tavex");
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  return parse_options(static_cast<int>(argv.size()), argv.data());
}

TEST(ParseOptions, AcceptedLines) {
  using F = ExportFormat;
  struct Case {
    std::vector<std::string> args;
    std::function<bool(const Options&)> holds;
  };
  const std::vector<Case> cases = {
      {{}, [](const Options& o) { return o.dir == "." && o.exports.empty() && !o.export_all && o.element == "X"; }},
      {{"-h"}, [](const Options& o) { return o.help && !o.version; }},
      {{"--help"}, [](const Options& o) { return o.help; }},
      {{"--version"}, [](const Options& o) { return o.version && !o.help; }},
      {{"-C", "run dir"}, [](const Options& o) { return o.dir == "run dir"; }},
      {{"-Cout"}, [](const Options& o) { return o.dir == "out"; }},
      {{"--dir=a/b"}, [](const Options& o) { return o.dir == "a/b"; }},
      {{"--dir", "a", "--dir", "b"}, [](const Options& o) { return o.dir == "b"; }},
      {{"--export", "stl,obj", "--export=json"},
       [](const Options& o) { return o.exports == std::set<F>{F::stl, F::obj, F::json} && !o.export_all; }},
      {{"--export", "all,vtk"}, [](const Options& o) { return o.export_all && o.exports == std::set<F>{F::vtk}; }},
      {{"--export", "geo,lammps,xyz,html"},
       [](const Options& o) { return o.exports == std::set<F>{F::geo, F::lammps, F::xyz, F::html}; }},
      {{"--element", "Au"}, [](const Options& o) { return o.element == "Au"; }},
      {{"--element=Og"}, [](const Options& o) { return o.element == "Og"; }},
      {{"--length-unit", "nm"}, [](const Options& o) { return o.length_unit == LengthUnit::nm; }},
      {{"--length-unit=bohr"}, [](const Options& o) { return o.length_unit == LengthUnit::bohr; }},
      {{"--threads", "8"}, [](const Options& o) { return o.threads == 8u; }},
      {{"--no-scratch", "--sites"}, [](const Options& o) { return o.no_scratch && o.sites; }},
      {{"--atoms", "5000000000"}, [](const Options& o) { return o.atoms_target == 5000000000LL; }},
      {{"--lattice", "hexagonal:2.5,4.1"}, [](const Options& o) { return o.lattice == "hexagonal:2.5,4.1"; }},
      {{"--point-group", "m-3m"}, [](const Options& o) { return o.point_group == "m-3m"; }},
      {{"--", }, [](const Options& o) { return o.exports.empty(); }},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += " " + a;
    SCOPED_TRACE("tavex" + line);
    EXPECT_TRUE(c.holds(parse(c.args)));
  }
}

TEST(ParseOptions, RefusedLinesSayWhy) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--export"}, "option '--export' needs a value"},
      {{"-C"}, "option '-C' needs a value"},
      {{"--export", "stl,ply"}, "unknown export format 'ply'"},
      {{"--export", "stl,,obj"}, "empty format"},
      {{"--export="}, "empty format"},
      {{"--element", "Xx"}, "unknown element 'Xx'"},
      {{"--element", "au"}, "unknown element 'au'"},
      {{"--length-unit", "m"}, "unknown length unit 'm'"},
      {{"--threads", "0"}, "positive integer, found '0'"},
      {{"--threads", "-2"}, "positive integer"},
      {{"--threads", "2x"}, "positive integer"},
      {{"--threads", "99999999999"}, "positive integer"},
      {{"--atoms", "+5"}, "positive integer"},
      {{"--help=yes"}, "takes no value"},
      {{"-hC"}, "takes no value"},
      {{"input.txt"}, "unexpected argument 'input.txt'"},
      {{"--", "--help"}, "unexpected argument '--help'"},
      {{"-"}, "unexpected argument '-'"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args.front());
    try {
      parse(args);
      ADD_FAILURE() << "accepted";
    } catch (const CommandLineError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
    }
  }
}

TEST(ResolveExports, AllAndTheAtomFormatsFollowTheFilling) {
  using F = ExportFormat;
  const std::set<F> meshes{F::stl, F::obj, F::vtk, F::geo, F::json, F::html};
  struct Case {
    std::vector<std::string> args;
    int filling;
    std::set<F> expected;  // empty with `refused`
    bool refused;
  };
  std::set<F> every = meshes;
  every.insert({F::xyz, F::lammps});
  const std::vector<Case> cases = {
      {{"--export", "all"}, 0, meshes, false},
      {{"--export", "all"}, 1, every, false},
      {{"--export", "stl"}, 0, {F::stl}, false},
      {{"--export", "xyz"}, 1, {F::xyz}, false},
      {{"--export", "xyz"}, 0, {}, true},
      {{"--export", "all,lammps"}, 0, {}, true},
      {{}, 0, {}, false},
  };
  Options no_viewer = parse({"--export", "all"});
  resolve_exports(no_viewer, Control{}, false);
  EXPECT_EQ(no_viewer.exports, (std::set<F>{F::stl, F::obj, F::vtk, F::geo, F::json}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "none" : c.args.back() + " filling " + std::to_string(c.filling));
    Options o = parse(c.args);
    Control control;
    control.do_atomistic = c.filling;
    if (c.refused) {
      EXPECT_THROW(resolve_exports(o, control), CommandLineError);
    } else {
      resolve_exports(o, control);
      EXPECT_EQ(o.exports, c.expected);
    }
  }
}

TEST(CommandLineTexts, VersionAndUsageNameEveryFormat) {
  EXPECT_TRUE(std::regex_match(version_text(), std::regex("tavex [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version_text();
  const std::string usage = usage_text();
  for (const char* word : {"--help", "--version", "--dir", "--export", "--element", "--length-unit", "stl", "obj",
                           "vtk", "geo", "json", "xyz", "lammps", "html", "all"}) {
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  }
  EXPECT_EQ(element_mass("Au"), 196.966569);
  EXPECT_EQ(element_mass("X"), 1.0);
  EXPECT_FALSE(element_mass("Q").has_value());
  EXPECT_DOUBLE_EQ(angstrom_per_unit(LengthUnit::nm), 10.0);
}

}  // namespace
}  // namespace tavex
