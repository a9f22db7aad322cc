// The free-format reader on arbitrary text, driven by a sequence of reads that
// the first bytes of the input choose: single fields of every kind, mixed reads,
// variable-length reads (begin/take/end), raw lines and empty reads.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "io/errors.hpp"
#include "io/free_reader.hpp"

using tavex::FileError;
using tavex::FreeReader;
using tavex::fuzz::broken;

namespace {

struct Slots {
  int i = 0;
  double r = 0.0;
  double f = 0.0;
  std::string t;
  char c = ' ';
};

FreeReader::Field field(int kind, Slots& s, size_t width) {
  switch (kind % 5) {
    case 0:
      return FreeReader::integer(s.i, "i");
    case 1:
      return FreeReader::real(s.r, "r");
    case 2:
      return FreeReader::finite_real(s.f, "f");
    case 3:
      return FreeReader::text(s.t, width, "t");
    default:
      return FreeReader::letter(s.c, "c");
  }
}

void check_slots(const Slots& s, size_t width) {
  if (!std::isfinite(s.f)) broken("finite_real gave a non-finite value");
  if (!s.t.empty() && s.t.size() != width) broken("a text field not cut or padded to its width");
}

// One step of the read program; returns false when the reader has nothing left.
bool step(FreeReader& r, uint8_t op, Slots& s) {
  const int arg = op >> 3;                             // 0..31
  const size_t width = static_cast<size_t>(arg % 12);  // 0 is a legal width too
  s.t.clear();
  switch (op & 7) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4: {
      if (r.read({field(op & 7, s, width)}) > 1) broken("read filled more fields than asked");
      break;
    }
    case 5: {  // a family line: letter, 3 integers, letter, real, letter, integer
      const size_t got = r.read({FreeReader::letter(s.c, "type"), FreeReader::integer(s.i, "h"),
                                 FreeReader::integer(s.i, "k"), FreeReader::integer(s.i, "l"),
                                 FreeReader::letter(s.c, "marker"), FreeReader::finite_real(s.f, "value"),
                                 FreeReader::text(s.t, width, "rep"), FreeReader::integer(s.i, "code")});
      if (got > 8) broken("read filled more fields than asked");
      break;
    }
    case 6: {  // a read whose length is its first value, capped
      r.begin("a count");
      int n = 0;
      if (r.take(FreeReader::integer(n, "count"))) {
        const int cap = n < 0 ? 0 : (n > 16 ? 16 : n);
        for (int k = 0; k < cap; ++k)
          if (!r.take(field(arg + k, s, width))) break;
      }
      r.end();
      break;
    }
    default: {
      if (arg == 31) {
        if (r.read({}) != 0) broken("an empty read filled a field");
        break;
      }
      std::string_view line;
      if (!r.next_line(line)) return false;
      break;
    }
  }
  check_slots(s, width);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t n_ops = std::min<size_t>(size - 1, 1 + data[0] % 16);
  const uint8_t* ops = data + 1;
  std::string text(reinterpret_cast<const char*>(data + 1 + n_ops), size - 1 - n_ops);
  FreeReader r = FreeReader::from_string(std::move(text), "fuzz.txt");
  Slots s;
  int last_line = 0;
  try {
    // Cycle through the program until the text is used up (a read error at the
    // end of the file) or a bound is reached.
    for (int k = 0; k < 512; ++k) {
      if (n_ops == 0) {
        r.read({FreeReader::real(s.r, "r")});
      } else if (!step(r, ops[static_cast<size_t>(k) % n_ops], s)) {
        break;
      }
      if (r.line() < last_line) broken("the line number went back");
      last_line = r.line();
    }
  } catch (const FileError& e) {
    tavex::fuzz::check_message(e.what());
    if (std::string_view(e.what()).substr(0, 16) != "tavex: fuzz.txt,")
      broken("a read error not naming the file and line");
  }
  return 0;
}
