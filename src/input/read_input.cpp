#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "input/input.hpp"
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

void grow_family_arrays(Variables& v, size_t rows) {
  v.normali_letti.resize_rows(rows);
  v.esup_letti.resize_rows(rows);
  v.prod_letti.resize_rows(rows);
  v.type_surf_letti.resize_rows(rows);
  v.volte.resize_rows(rows);
  v.codice.resize_rows(rows);
  v.gruppi.resize_rows(rows);
}

// Checks and settles family i (on file line i+1); stops the run on bad content.
void settle_family(Variables& v, int i, FamilyLine& f, int& num_base_letto) {
  OutFile& o = v.console;
  const std::string& name = v.name_file_facet;
  const int line = i + 1;
  v.type_surf_letti(i) = f.type;
  for (int c = 0; c < 3; ++c) v.normali_letti(i, c + 1) = f.hkl[c];
  v.volte(i) = f.code;
  double value = f.value;

  if (value < 0.0) {
    free_line(o, "ERROR : b or gamma MUST be positive or null: see file '", name, "' at line ", line);
    throw Stop();
  }
  if (f.type != 'B' && f.type != 'S') {
    free_line(o, "ERROR: write 'S' or 'B' in input file : see line ", line);
    throw Stop("ERROR");
  }
  if (f.type == 'B' && !v.bfinito) ++num_base_letto;
  if (f.type == 'S' && !v.bfinito) v.bfinito = true;

  const double h = f.hkl[0], k = f.hkl[1], l = f.hkl[2];
  const double norm = std::sqrt(h * h + k * k + l * l);
  if (norm < 0.001) {
    free_line(o, "TUTTI indici zero ??? ");
    static const Format vedere("(a,a,a,i2,a)");
    vedere.write(o, {"vedere file «", name, "» linea ", line, " !!!!"});
    throw Stop();
  }
  if (v.l_modulus_normals == 1) value = v.factor_modulus / norm;
  v.prod_letti(i) = norm * value;
  if (f.lungh == 'b') {
    const double norma12 = std::sqrt(h * h + k * k);
    if (norma12 < 0.0001) {
      free_line(o, "ATTENZIONE !!!!! ");
      free_line(o, "se (0 0 n) NON si può introdurre b: INTRODURRE g !!");
      free_line(o, "CORREGGERE file «", name, "» linea ", line);
      free_line(o);
      throw Stop("ERROR");
    }
    value = norma12 * value / norm;
    v.prod_letti(i) = norm * value;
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
  v.esup_letti(i) = value;
}

// Replaces the facet file atomically, as every result is written: a new file
// beside it (exclusive, unpredictable name, the original's permission bits) is
// renamed over it, so a failed or killed run never leaves a half-written facet
// file. A symbolic link is kept: the file it points to is the one rewritten.
void rewrite_facet_file(Variables& v, const std::filesystem::path& path, int num_letti) {
  const std::string display = trimmed_name(v.name_file_facet);
  try {
    OutFile out = OutFile::open(link_target(path, display));
    free_line(out, num_letti);
    for (int i = 1; i <= num_letti; ++i) {
      free_line(out, v.type_surf_letti(i), v.normali_letti(i, 1), v.normali_letti(i, 2), v.normali_letti(i, 3),
                " w ", v.esup_letti(i), " x ", v.volte(i));
    }
    out.close();
  } catch (const FileError& e) {
    // Name the file the user knows, not the hidden temporary one.
    throw FileError(display + ": cannot be rewritten: " + e.reason());
  }
  free_line(v.console, "  ---> ATTENTION: file '", v.name_file_facet, "' has been overwritten with the new w's !!");
}

}  // namespace

void read_input(Variables& v) {
  const std::string display = trimmed_name(v.name_file_facet);
  if (display.empty()) throw FileError("Input_TAVEX.input, line 2: the facet file name is blank");
  const std::filesystem::path path = v.dir / display;
  int num_letti = 0;
  {
    FreeReader r(path, display);
    r.read({FreeReader::integer(num_letti, "num_letti (the number of families)")});

    // The arrays grow with the lines actually read, so a count larger than the
    // file fails at the end of the file instead of reserving memory for it.
    v.normali_letti.reserve_rows(0, 3);
    grow_family_arrays(v, 0);
    int num_base_letto = 0;
    for (int i = 1; i <= num_letti; ++i) {
      FamilyLine f = read_family_line(r, i);
      if (static_cast<size_t>(i) > v.volte.size())
        grow_family_arrays(v, std::max<size_t>(16, 2 * v.volte.size()));
      settle_family(v, i, f, num_base_letto);
      multiplicity(v, i, v.num, num_base_letto);
    }
    grow_family_arrays(v, static_cast<size_t>(std::max(num_letti, 0)));
  }
  if (v.l_modulus_normals == 1) rewrite_facet_file(v, path, num_letti);
  sistema_multiplicity(v, std::max(num_letti, 0), v.num);
}

}  // namespace tavex
