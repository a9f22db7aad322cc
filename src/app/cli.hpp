#pragma once
// The command line: parsing, the usage text and the check of the options against the run.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.hpp"
#include "tavex/inputs.hpp"

namespace tavex {

// A command line the program cannot run. what() is one line without the "tavex: " prefix;
// main prints "tavex: <what>" and "Try 'tavex --help'." on standard error and exits with status 2.
class CommandLineError : public std::runtime_error {
 public:
  explicit CommandLineError(const std::string& message) : std::runtime_error(message) {}
};

// The two lines main prints on standard error for a usage error (without the last newline).
std::string usage_message(const CommandLineError& e);

// Parses argv[1..argc-1]. Options take their value as the next word or after '=' (long) or
// glued (short: -CDIR); "--" ends the options. Repeated options: the last value wins, --export
// lists accumulate. Returns the options with `exports` holding the formats named explicitly and
// `export_all` set when `all` was named. Throws CommandLineError on an unknown option, a missing or bad
// value, an unknown format or element, or a word that is not an option.
Options parse_options(int argc, char** argv);

// Parses the words of `tavex shape` (argv[2..argc-1]) by the same rules and the same options where they mean the
// same; --facet, --base, --legacy, --diameter, --volume, --structure and --title are its own, and one word that is
// not an option is the facet file. Throws CommandLineError as parse_options does, also for an option of the run on
// Input_TAVEX.input that the subcommand does not take (--no-scratch) and for a second facet file.
Options parse_shape_options(int argc, char** argv);

// `tavex shape ...`: parses argv[2..], builds the particle (build_particle), writes the files asked for into -C DIR
// (made when missing) and prints a summary; returns the exit status (0, 1 a value the construction cannot take,
// 2 a bad command line, file or request, 3 internal), with the message on standard error.
int shape_main(int argc, char** argv);

// The text printed by --help, ending with a newline.
std::string usage_text();
// The text printed by `tavex shape --help`.
std::string shape_usage_text();

// "tavex <version>\n", the version being CMake's project version.
std::string version_text();

// Settles the exports once the control file is known: `all` adds every format that applies
// (xyz and lammps only with the atomistic filling on); xyz or lammps named explicitly with the
// filling off throws CommandLineError. html_available: the viewer page can be built (false: `all` leaves html
// out; html asked by name is the viewer's error to report).
void resolve_exports(Options& options, const Control& control, bool html_available = true);

// The symbols of an element list as --element takes it ("Na,Cl": in order, each a chemical symbol or X).
// Throws CommandLineError "unknown element '...'" for any other item (an empty one among them).
std::vector<std::string> element_list(std::string_view list);

// The standard atomic mass (u) of a chemical symbol (case as written: "Au"), 1.0 for "X";
// nullopt for anything else. Radioactive elements: the mass of the longest-lived isotope.
std::optional<double> element_mass(std::string_view symbol);

// The name of a format as the command line spells it ("stl", ..., "html").
const char* format_name(ExportFormat format);

// The names of a rounding rule and of an energy unit as the command line spells them ("?" for none).
const char* rounding_name(Rounding rounding);
const char* energy_unit_name(EnergyUnit unit);

// The name of a length unit as the command line spells it; its length in ångström.
const char* length_unit_name(LengthUnit unit);
double angstrom_per_unit(LengthUnit unit);

}  // namespace tavex
