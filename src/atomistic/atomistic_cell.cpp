#include <algorithm>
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

namespace tavex {

namespace {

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

void atomistic_cell(Variables& v, const InsideAtoms& at) {
  const size_t n_in = at.size();
  if (n_in > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("too many inside atoms to order");
  std::vector<std::uint32_t> order;
  free_line(v.console);
  if (v.l_sort_atomistic != 0) {
    free_line(v.console, ".... Sorting atoms in the file for z coordinate (it may take a while) ...");
    if (n_in > 0) order = falling_z_order(&at.atomi[2], 3, n_in);
  } else {
    free_line(v.console, ".... Atoms NOT sorted in z !");
  }
  write_cell_file(v, at, order);
  free_line(v.console, " >>>>> out.atomistic-cell.cls  :: file clsman of my atomistic cell {", n_in, "  atoms}");
  v.posizbase.release();
}

}  // namespace tavex
