#pragma once
// Free-format output: a line is one blank, then the items separated by blanks.
// Texts as they are, integers plainly, reals with 17 significant digits (always
// with a decimal point or an exponent), booleans as T or F. No items: an empty line.
#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "io/text_out.hpp"

namespace tavex {

// Room format_real needs at its pointer: the text takes at most 25 characters,
// the bytes after it up to this size are scratch.
inline constexpr size_t kRealChars = 48;

// Writes v with 17 significant digits at p; returns the end. Non-finite values are
// written as Infinity, -Infinity or NaN.
char* format_real(char* p, double v);

// The same text through the standard library's exact conversion: the reference
// for format_real and its fallback for values it cannot settle fast.
char* format_real_exact(char* p, double v);

// The shortest decimal form that reads back to the same double (std::to_chars; "0" for -0 too). A non-finite
// value is the caller's business.
std::string format_real(double x);

// The same shortest text written at p (at most 24 characters); returns the end.
char* shortest_real(char* p, double x);

// Writes n < 10^8 as exactly 8 digits at p.
void put_8_digits(char* p, uint32_t n);

inline void put_real(TextOut& out, double v) { out.advance(format_real(out.room(kRealChars), v)); }

template <std::integral T>
inline void put_int(TextOut& out, T v) {
  char* p = out.room(24);
  out.advance(std::to_chars(p, p + 24, v).ptr);
}

// A text kept for reuse in a buffer of kRealChars bytes (a cached real or field):
// written with one fixed-size copy. size is at most kPaddedTextMax.
inline constexpr size_t kPaddedTextMax = 32;
struct PaddedText {
  const char* data;  // kRealChars readable bytes
  size_t size;
};

inline void put_padded(TextOut& out, PaddedText t) {
  char* p = out.room(kPaddedTextMax);
  std::memcpy(p, t.data, kPaddedTextMax);
  out.advance(p + t.size);
}

namespace detail {
inline void put_item(TextOut& out, PaddedText t) { put_padded(out, t); }
inline void put_item(TextOut& out, std::string_view s) { out.put(s); }
inline void put_item(TextOut& out, const char* s) { out.put(std::string_view(s)); }
inline void put_item(TextOut& out, const std::string& s) { out.put(std::string_view(s)); }
inline void put_item(TextOut& out, char c) { out.put(c); }
inline void put_item(TextOut& out, bool b) { out.put(b ? 'T' : 'F'); }
inline void put_item(TextOut& out, double v) { put_real(out, v); }
template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>)
inline void put_item(TextOut& out, T v) {
  put_int(out, v);
}
}  // namespace detail

// The items of a free-format line without ending it, for lines whose length is
// only known at run time; free_ints_end adds a run of integers and ends the line.
template <class... Items>
void free_items(TextOut& out, const Items&... items) {
  ((out.put(' '), detail::put_item(out, items)), ...);
}

inline void free_ints_end(TextOut& out, const int* first, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    out.put(' ');
    put_int(out, first[k]);
  }
  out.put('\n');
}

// One free-format line.
template <class... Items>
void free_line(TextOut& out, const Items&... items) {
  if constexpr (sizeof...(Items) > 0) {
    ((out.put(' '), detail::put_item(out, items)), ...);
  }
  out.put('\n');
}

}  // namespace tavex
