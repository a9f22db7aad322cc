#pragma once
// Formatted reals kept for reuse: along a lattice each coordinate takes few distinct values, and formatting them is
// what writing the atom files costs.
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "io/free_format.hpp"

namespace tavex {

// The text of recently formatted reals, keyed by their bit pattern. Format(p, x) writes at most kRealChars and
// keeps at most kPaddedTextMax of them.
template <class Format>
class TextCache {
 public:
  explicit TextCache(Format f = Format()) : format_(std::move(f)), slots_(kSlots) {}
  PaddedText text(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    Slot& s = slots_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
    if (s.len == 0 || s.bits != bits) {
      s.bits = bits;
      s.len = static_cast<std::uint8_t>(format_(s.text, x) - s.text);
    }
    return {s.text, s.len};
  }

 private:
  static constexpr int kBits = 10;
  static constexpr size_t kSlots = size_t{1} << kBits;
  struct Slot {
    std::uint64_t bits = 0;
    std::uint8_t len = 0;  // 0: empty
    char text[kRealChars] = {};
  };
  Format format_;
  std::vector<Slot> slots_;
};

// A free-format real.
struct FreeRealText {
  char* operator()(char* p, double x) const { return format_real(p, x); }
};
using RealTextCache = TextCache<FreeRealText>;

// The shortest real that reads back (the exports' reals).
struct ShortestRealText {
  char* operator()(char* p, double x) const { return shortest_real(p, x); }
};
using ShortestTextCache = TextCache<ShortestRealText>;

}  // namespace tavex
