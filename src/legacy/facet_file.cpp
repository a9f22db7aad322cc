#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tavex/crystal.hpp"
#include "legacy/legacy.hpp"
#include "io/errors.hpp"
#include "io/fixed_format.hpp"
#include "io/free_format.hpp"
#include "io/free_reader.hpp"
#include "io/safe_files.hpp"

namespace tavex {

namespace {

// Larger indices would overflow the integer cross products and norms downstream.
constexpr int kMaxIndex = 32767;

FamilyInput read_family_line(FreeReader& r, int family) {
  using F = FreeReader;
  const std::string of = " of family " + std::to_string(family);
  char separator = ' ';
  const std::string n_type = "the type letter" + of, n_h = "h" + of, n_k = "k" + of, n_l = "l" + of,
                    n_marker = "the marker w or b" + of, n_value = "the value" + of,
                    n_rep = "the separator x" + of, n_code = "the multiplicity code" + of;
  FamilyInput f;
  f.type = ' ';
  f.marker = ' ';
  f.code = 0;
  const size_t got = r.read({F::letter(f.type, n_type), F::integer(f.hkl[0], n_h), F::integer(f.hkl[1], n_k),
                             F::integer(f.hkl[2], n_l), F::letter(f.marker, n_marker),
                             F::finite_real(f.value, n_value), F::letter(separator, n_rep),
                             F::integer(f.code, n_code)});
  if (got < 8) r.fail("family " + std::to_string(family) + " ends at a '/' before its eight fields");
  for (int c = 0; c < 3; ++c) {
    if (std::abs(static_cast<long long>(f.hkl[c])) > kMaxIndex)
      r.fail("the index " + std::to_string(f.hkl[c]) + " of family " + std::to_string(family) +
             " is too large (at most " + std::to_string(kMaxIndex) + " in magnitude)");
  }
  return f;
}

// The reader's state while the family lines are read: the base families lead the file.
struct BaseCount {
  bool past_bases = false;  // bfinito: an S family has been met
  int leading_bases = 0;    // num_base_letto: B families before the first S
  int base_planes = 0;      // num_base: planes of those families
};

// Replaces the facet file atomically, as every result is written: a new file
// beside it (exclusive, unpredictable name, the original's permission bits) is
// renamed over it, so a failed or killed run never leaves a half-written facet
// file. A symbolic link is kept: the file it points to is the one rewritten.
void rewrite_facet_file(const Inputs& inputs, OutFile& console, const std::filesystem::path& path, int num_letti) {
  const std::string& shown = inputs.control.facet_file;
  try {
    OutFile out = OutFile::open(link_target(path, shown));
    free_line(out, num_letti);
    for (const Family& f : inputs.families)
      free_line(out, f.type, f.hkl[0], f.hkl[1], f.hkl[2], " w ", f.w, " x ", f.code);
    out.close();
  } catch (const FileError& e) {
    // Name the file the user knows, not the hidden temporary one.
    throw FileError(shown + ": cannot be rewritten: " + e.reason());
  }
  free_line(console, "  ---> ATTENTION: file '", padded_name(shown), "' has been overwritten with the new w's !!");
}

}  // namespace

std::vector<FamilyInput> read_family_lines(const std::filesystem::path& path, const std::string& display) {
  FreeReader r(path, display);
  int num_letti = 0;
  r.read({FreeReader::integer(num_letti, "num_letti (the number of families)")});
  std::vector<FamilyInput> families;
  for (int i = 1; i <= num_letti; ++i) families.push_back(read_family_line(r, i));
  return families;
}

void read_facet_file(const OutputDir& dir, OutFile& console, Inputs& inputs) {
  const std::string& display = inputs.control.facet_file;
  if (display.empty()) throw FileError("Input_TAVEX.input, line 2: the facet file name is blank");
  const std::filesystem::path path = dir.path(display);
  int num_letti = 0;
  inputs.families.clear();
  {
    FreeReader r(path, display);
    r.read({FreeReader::integer(num_letti, "num_letti (the number of families)")});
    // The list grows with the lines actually read, so a count larger than the
    // file fails at the end of the file instead of reserving memory for it.
    BaseCount bases;
    const std::optional<PointGroup>& group = inputs.crystal.group;
    if (group) {
      free_line(console, "-----> --point-group " + group->symbol +
                             ": every S family is expanded by the group; their multiplicity codes are ignored");
    }
    for (int i = 1; i <= num_letti; ++i) {
      const FamilyInput f = read_family_line(r, i);
      try {
        Family fam = settle_family(f, inputs.control, inputs.crystal, i, i + 1);
        if (fam.type == 'B' && !bases.past_bases) ++bases.leading_bases;
        if (fam.type == 'S') bases.past_bases = true;
        classify_family(fam, inputs.crystal, i, i + 1, inputs.control.facet_file);
        if (i <= bases.leading_bases && !(group && fam.type == 'S')) {
          bases.base_planes += fam.plane_count;
          if (is_nnl_family(fam)) free_line(console, "num_base = ", bases.base_planes);
        }
        inputs.families.push_back(fam);
      } catch (const InputError& e) {
        stop_on(e, console);
      }
    }
  }
  // Values that give no finite plane stop the run before the facet file is rewritten with them.
  try {
    check_families_finite(inputs);
  } catch (const InputError& e) {
    stop_on(e, console);
  }
  if (inputs.control.modulus_mode == 1) rewrite_facet_file(inputs, console, path, num_letti);
}

}  // namespace tavex
