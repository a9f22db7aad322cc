#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "atomistic/atomistic_parts.hpp"
#include "parallel/ordered_chunks.hpp"
#include "parallel/parallel_for.hpp"
#include "parallel/spare_pool.hpp"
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

// Below this magnitude a coordinate surely fits f20.10, rounding and sign included.
constexpr double kFitsF20_10 = 1e7;

// The texts of the atom lines' fields, cached.
struct LineTexts {
  TextCache<F20_10Text> text[3];
  I4Text type_text;
};

// The atom lines of output rows [begin, end) (order empty: file order), field by field.
void write_atom_lines(OutFile& out, const InsideAtoms& at, const std::vector<std::uint32_t>& order, size_t begin,
                      size_t end, LineTexts& t) {
  constexpr size_t kAhead = 16;
  for (size_t r = begin; r < end; ++r) {
    const size_t i = order.empty() ? r : order[r];
    if (!order.empty() && r + kAhead < end) {
      // Sorted atoms are gathered from all over the arrays: fetch ahead.
      prefetch(at.atomi[order[r + kAhead]].data());
      prefetch(&at.oldtipo[order[r + kAhead]]);
    }
    const double* p = at.atomi[i].data();
    for (int k = 0; k < 3; ++k) {
      // The cached texts hold fields that fit; a wider value is written in full by the field itself.
      if (std::fabs(p[k]) < kFitsF20_10) {
        put_padded(out, t.text[k].text(p[k]));
      } else {
        put_f(out, p[k], 20, 10, "field (f20.10) of an atom line");
      }
    }
    const int type = at.oldtipo[i];
    if (type > -1000 && type < 10000) {
      put_padded(out, t.type_text.text(type));
    } else {
      put_i(out, type, 4, "field (i4) of an atom line");
    }
    out.newline();
  }
}

// Whether every field of the atom lines fits: only then can lines be formatted away from the file (a value
// that does not fit is noted, in file order, through the file's own notes). Checked in blocks on the threads.
bool every_field_fits(const InsideAtoms& at, unsigned threads) {
  constexpr size_t kBlock = size_t{1} << 16;
  const size_t n = at.oldtipo.size();
  const std::vector<char> fits = parallel_for(
      (n + kBlock - 1) / kBlock, threads,
      [&](size_t b) -> char {
        for (size_t i = b * kBlock, e = std::min(n, i + kBlock); i < e; ++i) {
          for (double x : at.atomi[i])
            if (!(std::fabs(x) < kFitsF20_10)) return 0;
          if (!(at.oldtipo[i] > -1000 && at.oldtipo[i] < 10000)) return 0;
        }
        return 1;
      });
  return std::all_of(fits.begin(), fits.end(), [](char f) { return f != 0; });
}

// Atom lines per chunk formatted on one thread: about 540 kB.
constexpr size_t kChunkAtoms = size_t{1} << 13;

// order empty: file order. With threads > 1 chunks of lines are formatted in parallel and written in order.
void write_cell_file(const OutputDir& dir, const InsideAtoms& at, const std::vector<std::uint32_t>& order,
                     unsigned threads) {
  static const Format head("(i5,2i2)");
  static const Format cell("(3f20.10)");
  const size_t n = at.oldtipo.size();
  OutFile out = dir.open("out.atomistic-cell.cls");
  head.write(out, {static_cast<long long>(n), 1, 1});
  free_line(out, "Titolo");
  cell.write(out, {1000.0, 1000.0, 1000.0});
  free_line(out, "(3f20.10,i4)");
  const size_t chunks = (n + kChunkAtoms - 1) / kChunkAtoms;
  if (threads <= 1 || chunks <= 1 || !every_field_fits(at, threads)) {
    LineTexts t;
    write_atom_lines(out, at, order, 0, n, t);
  } else {
    SparePool<std::unique_ptr<LineTexts>> texts;
    SparePool<std::string> buffers;  // handed back once written
    ordered_chunks(
        chunks, threads,
        [&](size_t c) {
          std::unique_ptr<LineTexts> t = texts.take();
          if (!t) t = std::make_unique<LineTexts>();
          OutFile lines;  // a memory sink, with room for the chunk (66 bytes a line): grown once, not by doubling
          std::string room = buffers.take();
          room.reserve(kChunkAtoms * 66);
          lines.reuse_memory(std::move(room));
          write_atom_lines(lines, at, order, c * kChunkAtoms, std::min(n, (c + 1) * kChunkAtoms), *t);
          texts.give(std::move(t));
          return lines.take_memory();
        },
        [&](size_t, std::string text) {
          out.put(text);
          buffers.give(std::move(text));
        },
        threads + 2);
  }
  out.close();
}

}  // namespace

std::vector<std::uint32_t> atomistic_cell(int sort, const InsideAtoms& at, const OutputDir& dir,
                                          OutFile& console, unsigned threads) {
  const size_t n_in = at.size();
  if (n_in > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("too many inside atoms to order");
  std::vector<std::uint32_t> order;
  free_line(console);
  if (sort != 0) {
    free_line(console, ".... Sorting atoms in the file for z coordinate (it may take a while) ...");
    if (n_in > 0) order = falling_z_order(at.z_values(), 3, n_in, kMaxZLayers, threads);
  } else {
    free_line(console, ".... Atoms NOT sorted in z !");
  }
  write_cell_file(dir, at, order, threads);
  free_line(console, " >>>>> out.atomistic-cell.cls  :: file clsman of my atomistic cell {", n_in, "  atoms}");
  return order;
}

}  // namespace tavex
