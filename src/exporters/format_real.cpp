#include <charconv>
#include <string>

#include "exporters/exporters.hpp"

namespace tavex {

std::string format_real(double x) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  std::string s(buf, r.ptr);
  if (s == "-0") s = "0";
  return s;
}

}  // namespace tavex
