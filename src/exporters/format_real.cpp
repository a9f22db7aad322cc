/*
 * Formats into a stack buffer of 32 characters, enough because the shortest form of a double takes
 * at most 24.
 */
#include <charconv>
#include <string>

#include "exporters/exporters.hpp"

namespace tavex {

std::string format_real(double x) {
  if (x == 0.0) return "0";  // -0 too
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

}  // namespace tavex
