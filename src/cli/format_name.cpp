/*
 * Maps a format to its kFormats literal, whose data() is null-terminated.
 */
#include "cli/cli.hpp"
#include "cli/names.hpp"

namespace tavex {

const char* format_name(ExportFormat format) {
  for (const auto& [name, f] : kFormats) {
    if (f == format) return name.data();
  }
  return "?";
}

}  // namespace tavex
