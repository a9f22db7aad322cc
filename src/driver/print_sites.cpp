/*
 * Prints the site analysis as a table: a heading with the cutoff, then rows for the totals, the
 * site kinds and the families, and a last line with the counts per cn. The integer rows go through
 * column, which keeps names and numbers aligned; the interface and perimeter rows appear only for
 * a supported particle.
 */
#include <cstdio>
#include <string>

#include "driver/driver.hpp"
#include "exporters/exporters.hpp"
#include "textio/free_format.hpp"

namespace tavex {

namespace {

std::string column(const char* name, long long n) {
  char b[64];
  std::snprintf(b, sizeof b, "  %-10s %10lld", name, n);
  return b;
}

}  // namespace

void print_sites(const Sites& s, const Inputs& inputs, OutFile& console) {
  free_line(console);
  free_line(console, ".... Atom sites: neighbours closer than " + format_real(s.cutoff) + " (bulk count " +
                         std::to_string(s.bulk_count) + ")");
  free_line(console, column("atoms", s.count));
  free_line(console, column("surface", s.surface));
  char b[64];
  // The widths match those in column, so this real value ends in the same place as the integers.
  std::snprintf(b, sizeof b, "  %-10s %10.6f", "dispersion", s.dispersion());
  free_line(console, std::string(b));
  for (int k = 0; k < kSiteKinds; ++k) {
    const SiteKind kind = static_cast<SiteKind>(k);
    free_line(console, column(std::string(site_name(kind)).c_str(), s.by_kind[static_cast<size_t>(k)]));
  }
  for (size_t f = 0; f < s.by_family.size(); ++f) {
    free_line(console, column("facet", s.by_family[f]) + "  " + family_name(inputs, static_cast<int>(f)));
  }
  if (s.supported) {
    free_line(console, column("interface", s.interface));
    free_line(console, column("perimeter", s.perimeter));
  }
  std::string cn = "  cn";
  // The index k is the cn itself: a 3 stored at index 9 prints as 9:3.
  for (size_t k = 0; k < s.cn_histogram.size(); ++k) {
    if (s.cn_histogram[k] != 0) cn += "  " + std::to_string(k) + ":" + std::to_string(s.cn_histogram[k]);
  }
  free_line(console, cn);
}

}  // namespace tavex
