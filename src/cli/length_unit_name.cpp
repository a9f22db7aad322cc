/*
 * Maps a unit to its kUnits literal, whose data() is null-terminated.
 */
#include "cli/cli.hpp"
#include "cli/names.hpp"

namespace tavex {

const char* length_unit_name(LengthUnit unit) {
  for (const auto& [name, u] : kUnits) {
    if (u == unit) return name.data();
  }
  return "?";
}

}  // namespace tavex
