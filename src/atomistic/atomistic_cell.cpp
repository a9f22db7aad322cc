#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "atomistic/atomistic_parts.hpp"
#include "textio/fixed_format.hpp"
#include "textio/free_format.hpp"
#include "textio/free_reader.hpp"

namespace tavex {

namespace {

constexpr const char* kInsideFile = "out.atomistic-inside-gnuplot.xyz";

// The inside atoms as the file holds them, in file order; sized once, since
// fillings run to millions of atoms.
struct InsideAtoms {
  std::vector<double> atomi;  // x, y, z of atom i at [3i .. 3i+2]
  std::vector<int> oldtipo;
};

// The next blank-separated token of a line.
bool next_token(std::string_view& rest, std::string_view& tok) {
  size_t i = 0;
  while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
  size_t j = i;
  while (j < rest.size() && rest[j] != ' ' && rest[j] != '\t') ++j;
  tok = rest.substr(i, j - i);
  rest.remove_prefix(j);
  return !tok.empty();
}

template <class T>
bool parse_token(std::string_view& rest, T& value) {
  std::string_view tok;
  if (!next_token(rest, tok)) return false;
  const auto r = std::from_chars(tok.data(), tok.data() + tok.size(), value);
  return r.ec == std::errc() && r.ptr == tok.data() + tok.size();
}

}  // namespace

bool parse_atom_line(std::string_view line, double* xyz, int& type) {
  return parse_token(line, xyz[0]) && parse_token(line, xyz[1]) && parse_token(line, xyz[2]) &&
         parse_token(line, type);
}

namespace {

InsideAtoms read_inside_atoms(const Variables& v, size_t n_in) {
  InsideAtoms at;
  at.atomi.resize(3 * n_in);
  at.oldtipo.resize(n_in);
  FreeReader in(v.path(kInsideFile), kInsideFile);
  std::string_view line;
  for (size_t i = 0; i < n_in; ++i) {
    if (!in.next_line(line)) in.fail("expected an atom (x, y, z, type), found the end of the file");
    if (!parse_atom_line(line, &at.atomi[3 * i], at.oldtipo[i]))
      in.fail("expected an atom (x, y, z, type), found " + quote_token(line));
  }
  return at;
}

void prefetch(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// An f20.10 field of the atom lines, as the fixed-format layer writes it.
class F20_10Text {
 public:
  char* operator()(char* p, double x) {
    put_f(scratch_, x, 20, 10);
    const std::string s = scratch_.take_memory();
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
  }

 private:
  OutFile scratch_;
};

// order empty: file order.
void write_cell_file(const Variables& v, const InsideAtoms& at, const std::vector<std::uint32_t>& order) {
  static const Format head("(i5,2i2)");
  static const Format cell("(3f20.10)");
  const size_t n = at.oldtipo.size();
  OutFile out = OutFile::open(v.path("out.atomistic-cell.cls"));
  head.write(out, {static_cast<long long>(n), 1, 1});
  free_line(out, "Titolo");
  cell.write(out, {1000.0, 1000.0, 1000.0});
  free_line(out, "(3f20.10,i4)");
  // The atom lines in that format, field by field, with the fields' texts cached.
  TextCache<F20_10Text> text[3];
  constexpr size_t kAhead = 16;
  for (size_t r = 0; r < n; ++r) {
    const size_t i = order.empty() ? r : order[r];
    if (!order.empty() && r + kAhead < n) {
      // Sorted atoms are gathered from all over the arrays: fetch ahead.
      prefetch(&at.atomi[3 * static_cast<size_t>(order[r + kAhead])]);
      prefetch(&at.oldtipo[order[r + kAhead]]);
    }
    const double* p = &at.atomi[3 * i];
    for (int k = 0; k < 3; ++k) out.put(text[k].text(p[k]));
    put_i(out, at.oldtipo[i], 4);
    out.newline();
  }
  out.close();
}

}  // namespace

void atomistic_cell(Variables& v, long long n_in) {
  if (n_in < 0 || static_cast<unsigned long long>(n_in) > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("too many inside atoms to order");
  InsideAtoms at = read_inside_atoms(v, static_cast<size_t>(n_in));
  std::vector<std::uint32_t> order;
  free_line(v.console);
  if (v.l_sort_atomistic != 0) {
    free_line(v.console, ".... Sorting atoms in the file for z coordinate (it may take a while) ...");
    if (n_in > 0) order = falling_z_order(&at.atomi[2], 3, at.oldtipo.size());
  } else {
    free_line(v.console, ".... Atoms NOT sorted in z !");
  }
  write_cell_file(v, at, order);
  free_line(v.console, " >>>>> out.atomistic-cell.cls  :: file clsman of my atomistic cell {", n_in, "  atoms}");
  v.posizbase.release();
}

}  // namespace tavex
