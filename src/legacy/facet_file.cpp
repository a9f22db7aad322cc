#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <string>

#include "tavex/crystal.hpp"
#include "legacy/legacy.hpp"
#include "io/errors.hpp"
#include "io/fixed_format.hpp"
#include "io/free_format.hpp"
#include "io/free_reader.hpp"
#include "io/result_file.hpp"
#include "io/safe_files.hpp"

namespace tavex {

namespace {

}  // namespace

FamilyLines::FamilyLines(FreeReader& reader) : r_(reader) {}

FamilyInput FamilyLines::next(int family) {
  try {
    return read(family);
  } catch (const FileError& e) {
    // A family that ran on into the next one's line is the likely cause of what went wrong after it.
    if (run_ons_.empty()) throw;
    std::string message = e.what();
    const std::string prefix = "tavex: ";
    if (message.compare(0, prefix.size(), prefix) == 0) message.erase(0, prefix.size());
    throw FileError(run_ons_.front() + " (then " + message + ")");
  }
}

FamilyInput FamilyLines::read(int family) {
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
  const F::Field fields[] = {F::letter(f.type, n_type),     F::integer(f.hkl[0], n_h), F::integer(f.hkl[1], n_k),
                             F::integer(f.hkl[2], n_l),     F::letter(f.marker, n_marker),
                             F::finite_real(f.value, n_value), F::letter(separator, n_rep),
                             F::integer(f.code, n_code)};
  constexpr size_t kFields = std::size(fields);
  // The read as the free format does it, field by field, to see where each field came from.
  r_.begin("a text for " + n_type);
  size_t got = 0;
  int first_line = 0;
  for (const F::Field& field : fields) {
    if (!r_.take(field)) break;
    if (got == 0) first_line = r_.line();
    if (r_.line() != first_line && run_on_line_ == 0) {
      // The first field taken from a later line is that line's first token: a type letter there starts a family.
      const bool family_letter = field.kind == F::Field::Kind::letter &&
                                 (*std::get<char*>(field.target) == 'S' || *std::get<char*>(field.target) == 'B');
      if (family_letter) {
        run_ons_.push_back(r_.name() + ", line " + std::to_string(first_line) + ": family " + std::to_string(family) +
                           " has " + std::to_string(got) + " of its " + std::to_string(kFields) +
                           " fields; its read went on into line " + std::to_string(r_.line()) +
                           ", which looks like a family of its own");
      }
      run_on_line_ = r_.line();
    }
    ++got;
  }
  r_.end();
  run_on_line_ = 0;
  if (got < kFields) r_.fail("family " + std::to_string(family) + " ends at a '/' before its eight fields");
  for (int c = 0; c < 3; ++c) {
    if (std::abs(static_cast<long long>(f.hkl[c])) > kLargestIndex) r_.fail(index_too_large(f.hkl[c], family));
  }
  return f;
}

void FamilyLines::note_run_ons(std::FILE* notes) const {
  if (!notes) return;
  for (const std::string& n : run_ons_) std::fprintf(notes, "tavex: note: %s\n", n.c_str());
}

namespace {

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
void rewrite_facet_file(const Inputs& inputs, TextOut& console, const std::filesystem::path& path, int num_letti) {
  const std::string& shown = inputs.control.facet_file;
  try {
    ResultFile out = ResultFile::open(link_target(path, shown));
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

std::vector<FamilyInput> read_families(const std::filesystem::path& path, const std::string& display,
                                       std::FILE* notes) {
  FreeReader r(path, display);
  int count = 0;
  r.read({FreeReader::integer(count, "num_letti (the number of families)")});
  FamilyLines lines(r);
  std::vector<FamilyInput> families;
  for (int i = 1; i <= count; ++i) families.push_back(lines.next(i));
  lines.note_run_ons(notes);
  return families;
}

void read_facet_file(const OutputDir& dir, TextOut& console, Inputs& inputs, std::FILE* notes) {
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
    FamilyLines lines(r);
    const std::optional<PointGroup>& group = inputs.crystal.group;
    if (group) {
      free_line(console, "-----> --point-group " + group->symbol +
                             ": every S family is expanded by the group; their multiplicity codes are ignored");
    }
    for (int i = 1; i <= num_letti; ++i) {
      const FamilyInput f = lines.next(i);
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
    lines.note_run_ons(notes);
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
