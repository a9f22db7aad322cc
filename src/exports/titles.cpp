// A title as each export format's readers take it.
#include <string>

#include "exports/exports.hpp"

namespace tavex {

size_t utf8_length(const std::string& s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  size_t n = 0;
  unsigned cp = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0Fu;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07u;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3Fu);
  }
  if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
    return 0;
  }
  return n;
}

namespace {

// Calls ascii(c) for every ASCII character and other(bytes) for every other character of `title` (valid UTF-8
// sequences whole; a byte that is not part of one is a Latin-1 character).
template <class Ascii, class Other>
void for_each_character(const std::string& title, Ascii&& ascii, Other&& other) {
  for (size_t i = 0; i < title.size();) {
    const unsigned char c = static_cast<unsigned char>(title[i]);
    if (c < 0x80) {
      ascii(static_cast<char>(c));
      ++i;
    } else if (const size_t n = utf8_length(title, i); n > 0) {
      other(title.substr(i, n));
      i += n;
    } else {
      other(std::string{static_cast<char>(0xC0u | (c >> 6)), static_cast<char>(0x80u | (c & 0x3Fu))});
      ++i;
    }
  }
}

bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

}  // namespace

std::string ascii_title(const std::string& title) {
  std::string out;
  for_each_character(
      title, [&](char c) { out += is_control(c) ? ' ' : c; }, [&](const std::string&) { out += '?'; });
  return out;
}

std::string utf8_title(const std::string& title) {
  std::string out;
  for_each_character(
      title, [&](char c) { out += is_control(c) ? ' ' : c; }, [&](const std::string& bytes) { out += bytes; });
  return out;
}

}  // namespace tavex
