#pragma once
// The two input files of a run: the control file and the facet family file.
#include <string>

#include "model/inputs.hpp"
#include "textio/out_file.hpp"
#include "textio/output_dir.hpp"

namespace tavex {

// The facet file name is read into this many characters, blank-padded (longer names are cut), and echoed padded.
inline constexpr size_t kNameLength = 50;

// Reads dir/Input_TAVEX.input: the title (line 1, kept as written), the facet file name (line 2) and the seven
// control values; echoes them on `console` and checks the modulus mode.
// Errors: FileError (exit 2) on a missing file or a bad number; Stop (exit 1) on a mode other than 0 or 1, or a
// factor_modulus not above 0 in mode 1.
Control read_file_input(const OutputDir& dir, OutFile& console);

// Reads and checks the facet family file named by inputs.control (in dir) into inputs.families: type letter,
// indices, w (after the b conversion, or factor / |hkl| in mode 1, in the unit of the file), code, and the
// expansion rule and plane count of each family; prints the classification notes on `console`. In mode 1 the
// facet file is then replaced (atomically) by the families with their new w.
// Errors: FileError (exit 2) on a blank name, a missing file or a bad field; Stop (exit 1) on bad content
// (negative value, letter other than S/B, all-zero indices, b on (0 0 l), marker other than w/b, bad code).
void read_input(const OutputDir& dir, OutFile& console, Inputs& inputs);

// The name blank-padded to kNameLength characters (longer names unchanged), as the messages print it.
std::string padded_name(const std::string& name);

}  // namespace tavex
