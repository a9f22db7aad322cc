#pragma once
// Free-format output: a line is one blank, then the items separated by blanks.
// Texts as they are, integers plainly, reals with 17 significant digits (always
// with a decimal point or an exponent), booleans as T or F. No items: an empty line.
#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

#include "textio/out_file.hpp"

namespace tavex {

// Room a formatted real can take.
inline constexpr size_t kRealChars = 32;

// Writes v with 17 significant digits at p; returns the end. Non-finite values are
// written as Infinity, -Infinity or NaN.
char* format_real(char* p, double v);

// The same text through the standard library's exact conversion: the reference
// for format_real and its fallback for values it cannot settle fast.
char* format_real_exact(char* p, double v);

inline void put_real(OutFile& out, double v) { out.advance(format_real(out.room(kRealChars), v)); }

template <std::integral T>
inline void put_int(OutFile& out, T v) {
  char* p = out.room(24);
  out.advance(std::to_chars(p, p + 24, v).ptr);
}

namespace detail {
inline void put_item(OutFile& out, std::string_view s) { out.put(s); }
inline void put_item(OutFile& out, const char* s) { out.put(std::string_view(s)); }
inline void put_item(OutFile& out, const std::string& s) { out.put(std::string_view(s)); }
inline void put_item(OutFile& out, char c) { out.put(c); }
inline void put_item(OutFile& out, bool b) { out.put(b ? 'T' : 'F'); }
inline void put_item(OutFile& out, double v) { put_real(out, v); }
template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>)
inline void put_item(OutFile& out, T v) {
  put_int(out, v);
}
}  // namespace detail

// One free-format line.
template <class... Items>
void free_line(OutFile& out, const Items&... items) {
  if constexpr (sizeof...(Items) > 0) {
    ((out.put(' '), detail::put_item(out, items)), ...);
  }
  out.put('\n');
}

}  // namespace tavex
