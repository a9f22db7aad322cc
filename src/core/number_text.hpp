#pragma once
// A real as the engine's messages show it.
#include <cstdio>
#include <string>

namespace tavex {

// x with `digits` significant digits (%.*g).
inline std::string number_text(double x, int digits = 17) {
  char b[40];
  std::snprintf(b, sizeof b, "%.*g", digits, x);
  return b;
}

}  // namespace tavex
