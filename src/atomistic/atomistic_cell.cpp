#include <algorithm>
#include <bit>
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

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Where the first blank or tab at or after p lies (end if none): eight bytes at a
// time while a whole word remains. In the word, a byte equal to c leaves a zero
// in w ^ c; the lowest flagged zero is always a true one.
const char* find_blank(const char* p, const char* end) {
  constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  while (end - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    const std::uint64_t b = w ^ (ones * ' '), t = w ^ (ones * '\t');
    const std::uint64_t hit = (((b - ones) & ~b) | ((t - ones) & ~t)) & highs;
    if (hit != 0) return p + std::countr_zero(hit) / 8;
    p += 8;
  }
  while (p < end && !is_blank(*p)) ++p;
  return p;
}

// The next blank-separated token of a line.
bool next_token(std::string_view& rest, std::string_view& tok) {
  const char* p = rest.data();
  const char* const end = p + rest.size();
  while (p < end && is_blank(*p)) ++p;
  const char* const stop = find_blank(p, end);
  tok = std::string_view(p, static_cast<size_t>(stop - p));
  rest = std::string_view(stop, static_cast<size_t>(end - stop));
  return !tok.empty();
}

template <class T>
bool parse_whole(std::string_view tok, T& value) {
  const auto r = std::from_chars(tok.data(), tok.data() + tok.size(), value);
  return r.ec == std::errc() && r.ptr == tok.data() + tok.size();
}

bool parse_real(std::string_view& rest, double& value, ParseCache* cache) {
  std::string_view tok;
  if (!next_token(rest, tok)) return false;
  return cache ? cache->parse(tok, value) : parse_whole(tok, value);
}

bool parse_line(std::string_view line, double* xyz, int& type, ParseCache* cache) {
  std::string_view tok;
  return parse_real(line, xyz[0], cache) && parse_real(line, xyz[1], cache) && parse_real(line, xyz[2], cache) &&
         next_token(line, tok) && parse_whole(tok, type);
}

}  // namespace

bool ParseCache::parse(std::string_view tok, double& value) {
  if (tok.size() > kLongest) return parse_whole(tok, value);
  // The token as three words (first, middle and last eight bytes, overlapping
  // or zero-padded when shorter): together with its length they are its text
  // for tokens of up to 24 bytes; longer ones are compared in full.
  std::uint64_t w[3] = {0, 0, 0};
  const size_t n = tok.size();
  std::memcpy(&w[0], tok.data(), std::min<size_t>(n, 8));
  if (n > 8) std::memcpy(&w[1], tok.data() + 8, std::min<size_t>(n - 8, 8));
  if (n > 16) std::memcpy(&w[2], tok.data() + n - 8, 8);
  const std::uint64_t h = (w[0] * 0x9E3779B97F4A7C15ull) ^ (w[1] * 0xC2B2AE3D27D4EB4Full) ^ (w[2] + n);
  Slot& s = slots_[(h * 0xFF51AFD7ED558CCDull) >> (64 - kBits)];
  if (s.len == n && s.words[0] == w[0] && s.words[1] == w[1] && s.words[2] == w[2] &&
      (n <= 24 || std::memcmp(s.text, tok.data(), n) == 0)) {
    value = s.value;
    return true;
  }
  if (!parse_whole(tok, value)) return false;
  s.len = static_cast<std::uint8_t>(n);
  for (int k = 0; k < 3; ++k) s.words[k] = w[k];
  std::memcpy(s.text, tok.data(), n);
  s.value = value;
  return true;
}

bool parse_atom_line(std::string_view line, double* xyz, int& type) { return parse_line(line, xyz, type, nullptr); }

namespace {

InsideAtoms read_inside_atoms(const Variables& v, size_t n_in) {
  InsideAtoms at;
  at.atomi.resize(3 * n_in);
  at.oldtipo.resize(n_in);
  FreeReader in(v.path(kInsideFile), kInsideFile);
  ParseCache cache;
  std::string_view line;
  for (size_t i = 0; i < n_in; ++i) {
    if (!in.next_line(line)) in.fail("expected an atom (x, y, z, type), found the end of the file");
    if (!parse_line(line, &at.atomi[3 * i], at.oldtipo[i], &cache))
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

// The i4 field of the atom lines, remembered for the last type number.
class I4Text {
 public:
  PaddedText text(int type) {
    if (len_ == 0 || type != type_) {
      put_i(scratch_, type, 4);
      const std::string s = scratch_.take_memory();
      len_ = std::min(s.size(), kPaddedTextMax);
      std::memcpy(text_, s.data(), len_);
      type_ = type;
    }
    return {text_, len_};
  }

 private:
  OutFile scratch_;
  int type_ = 0;
  size_t len_ = 0;
  char text_[kRealChars] = {};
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
  I4Text type_text;
  constexpr size_t kAhead = 16;
  for (size_t r = 0; r < n; ++r) {
    const size_t i = order.empty() ? r : order[r];
    if (!order.empty() && r + kAhead < n) {
      // Sorted atoms are gathered from all over the arrays: fetch ahead.
      prefetch(&at.atomi[3 * static_cast<size_t>(order[r + kAhead])]);
      prefetch(&at.oldtipo[order[r + kAhead]]);
    }
    const double* p = &at.atomi[3 * i];
    for (int k = 0; k < 3; ++k) put_padded(out, text[k].text(p[k]));
    put_padded(out, type_text.text(at.oldtipo[i]));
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
