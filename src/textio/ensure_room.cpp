/*
 * Stops a run before it writes a file whose estimated size is uncountable or exceeds the free
 * space of its file system. The estimate is records times bytes per record, held in doubles so
 * that huge counts do not wrap around.
 */
#include <cmath>
#include <cstdio>
#include <string>

#include "textio/errors.hpp"
#include "textio/safe_files.hpp"

namespace tavex {

namespace {
// Beyond 2^53 a double no longer counts every integer: a loop over such a
// range would skip points.
constexpr double kLargestCount = 9007199254740992.0;

std::string number(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", x);
  return buf;
}
}  // namespace

void ensure_room(const std::filesystem::path& dir, const std::string& file, double records,
                 double bytes_per_record) {
  const double bytes = records * bytes_per_record;
  // The product is checked separately, since a finite record count can still overflow to infinity
  // once multiplied.
  if (!std::isfinite(records) || !(records <= kLargestCount) || !std::isfinite(bytes))
    throw Stop(file + ": the run would write more records than can be counted (" +
               (std::isfinite(records) ? number(records) : std::string("no finite number of")) + ")");
  const double free = static_cast<double>(free_space(dir));
  if (bytes > free)
    throw Stop(file + ": the run would write " + number(records) + " records, about " + number(bytes) +
               " bytes, but the file system has " + number(free) + " bytes free");
}

}  // namespace tavex
