#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "crystal/crystal.hpp"
#include "input/input.hpp"
#include "model/tolerances.hpp"
#include "symmetry/symmetry.hpp"
#include "textio/errors.hpp"
#include "textio/fixed_format.hpp"
#include "textio/free_format.hpp"
#include "textio/free_reader.hpp"
#include "textio/safe_files.hpp"

namespace tavex {

namespace {

// Larger indices would overflow the integer cross products and norms downstream.
constexpr int kMaxIndex = 32767;

struct FamilyLine {
  char type = ' ';
  int hkl[3] = {0, 0, 0};
  char lungh = ' ';
  double value = 0.0;
  char rep = ' ';
  int code = 0;
};

FamilyLine read_family_line(FreeReader& r, int family) {
  using F = FreeReader;
  const std::string of = " of family " + std::to_string(family);
  const std::string n_type = "the type letter" + of, n_h = "h" + of, n_k = "k" + of, n_l = "l" + of,
                    n_marker = "the marker w or b" + of, n_value = "the value" + of,
                    n_rep = "the separator x" + of, n_code = "the multiplicity code" + of;
  FamilyLine f;
  const size_t got = r.read({F::letter(f.type, n_type), F::integer(f.hkl[0], n_h), F::integer(f.hkl[1], n_k),
                             F::integer(f.hkl[2], n_l), F::letter(f.lungh, n_marker),
                             F::finite_real(f.value, n_value), F::letter(f.rep, n_rep),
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

// Checks and settles family i (on file line i+1) from its line; stops the run on bad content.
Family settle_family(const Control& control, const Crystal& crystal, OutFile& o, int i, FamilyLine& f,
                     BaseCount& bases) {
  const std::string name = padded_name(control.facet_file);
  const int line = i + 1;
  Family fam;
  fam.type = f.type;
  for (int c = 0; c < 3; ++c) fam.hkl[c] = f.hkl[c];
  fam.code = f.code;
  double value = f.value;

  if (value < 0.0) {
    free_line(o, "ERROR : b or gamma MUST be positive or null: see file '", name, "' at line ", line);
    throw Stop();
  }
  if (f.type != 'B' && f.type != 'S') {
    free_line(o, "ERROR: write 'S' or 'B' in input file : see line ", line);
    throw Stop("ERROR");
  }
  if (f.type == 'B' && !bases.past_bases) ++bases.leading_bases;
  if (f.type == 'S' && !bases.past_bases) bases.past_bases = true;

  const double h = f.hkl[0], k = f.hkl[1], l = f.hkl[2];
  const double norm = std::sqrt(h * h + k * k + l * l);
  if (norm < tol::kZeroIndices) {
    free_line(o, "TUTTI indici zero ??? ");
    static const Format vedere("(a,a,a,i2,a)");
    vedere.write(o, {"vedere file «", name, "» linea ", line, " !!!!"});
    throw Stop();
  }
  const CrystalLattice* lat = crystal.lattice ? &*crystal.lattice : nullptr;
  if (control.modulus_mode == 1) value = lat ? control.modulus_factor * d_spacing(*lat, fam.hkl) : control.modulus_factor / norm;
  if (f.lungh == 'b') {
    // b is the distance of the plane's trace in the xy plane from the z axis: w = b |n_xy| / |n|. With
    // a1 and a2 in the xy plane, a lattice's normal has no xy part exactly when h = k = 0, as here.
    const double norma12 = std::sqrt(h * h + k * k);
    if (norma12 < tol::kZeroInPlane) {
      free_line(o, "ATTENZIONE !!!!! ");
      free_line(o, "se (0 0 n) NON si può introdurre b: INTRODURRE g !!");
      free_line(o, "CORREGGERE file «", name, "» linea ", line);
      free_line(o);
      throw Stop("ERROR");
    }
    if (lat) {
      const Vec3 u = unit_normal(*lat, fam.hkl);
      value = std::sqrt(u[0] * u[0] + u[1] * u[1]) * value;
    } else {
      value = norma12 * value / norm;
    }
    f.lungh = 'w';
  }
  if (f.lungh != 'w') {
    free_line(o);
    free_line(o, "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!! ERROR !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
    free_line(o, "At line ", line, " of file «", name, "» put either 'w' or 'b' !!!!");
    free_line(o, "TAVEX does NOT accept '", f.lungh, "' !!!!");
    free_line(o);
    throw Stop("ERROR in input file");
  }
  fam.w = value;
  return fam;
}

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

void read_input(const OutputDir& dir, OutFile& console, Inputs& inputs) {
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
      FamilyLine f = read_family_line(r, i);
      Family fam = settle_family(inputs.control, inputs.crystal, console, i, f, bases);
      // A base is one substrate plane: the group expands only the facets (the images of a base would face it).
      if (group && fam.type == 'S') {
        fam.plane_count = static_cast<int>(orbit(*group, fam.hkl).size());
      } else {
        multiplicity(fam, i, i <= bases.leading_bases, bases.base_planes, console);
      }
      inputs.families.push_back(fam);
    }
  }
  if (inputs.control.modulus_mode == 1) rewrite_facet_file(inputs, console, path, num_letti);
}

}  // namespace tavex
