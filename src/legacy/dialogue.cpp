// The legacy run's console: the banner, the answers to bad input, the Euler check, the site table.
#include <cstdio>
#include <string>
#include <vector>

#include "exports/exports.hpp"
#include "io/errors.hpp"
#include "io/fixed_format.hpp"
#include "io/free_format.hpp"
#include "legacy/legacy.hpp"
#include "legacy/rules.hpp"

namespace tavex {

using rules::kPlus70;
using rules::kStars70;

void welcome(TextOut& o) {
  free_line(o);
  free_line(o, kStars70);
  free_line(o, "                         WELCOME TO");
  free_line(o, "                           TAVEX");
  free_line(o, "             A code for the WULFF CONSTRUCTION in 3D");
  free_line(o);
  free_line(o, "                   Version TAVEX.v02.00");
  free_line(o);
  free_line(o, kStars70);
  free_line(o);
  free_line(o, "Everything is read from the file «Input_TAVEX.input»");
  free_line(o);
}

void stop_on(const InputError& e, TextOut& o) {
  using R = InputError::Reason;
  const std::string name = padded_name(e.file());
  const int line = e.line();
  switch (e.reason()) {
    case R::negative_value:
      free_line(o, "ERROR : b or gamma MUST be positive or null: see file '", name, "' at line ", line);
      throw Stop();
    case R::type_letter:
      free_line(o, "ERROR: write 'S' or 'B' in input file : see line ", line);
      throw Stop("ERROR");
    case R::zero_indices: {
      free_line(o, "TUTTI indici zero ??? ");
      static const Format vedere("(a,a,a,i2,a)");
      vedere.write(o, {"vedere file «", name, "» linea ", line, " !!!!"});
      throw Stop();
    }
    case R::b_without_trace:
      free_line(o, "ATTENZIONE !!!!! ");
      free_line(o, "se (0 0 n) NON si può introdurre b: INTRODURRE g !!");
      free_line(o, "CORREGGERE file «", name, "» linea ", line);
      free_line(o);
      throw Stop("ERROR");
    case R::marker:
      free_line(o);
      free_line(o, "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!! ERROR !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
      free_line(o, "At line ", line, " of file «", name, "» put either 'w' or 'b' !!!!");
      free_line(o, "TAVEX does NOT accept '", e.value(), "' !!!!");
      free_line(o);
      throw Stop("ERROR in input file");
    case R::multiplicity_code: {
      static const Format bad("(a,i3,a)");
      bad.write(o, {"ERROR : see file \"Wulff.input\" at line ", line, " after \"x n\" !!!!!!!!"});
      free_line(o);
      throw Stop();
    }
    case R::lattice_constant:
      free_line(o, "ERROR: lattice_const MUST be > 0 in «Input_TAVEX.input»");
      throw Stop();
    case R::lattice_kind:
      free_line(o, "ERROR: type_lattice must be 1, 2, 3, 4 or 5 in «Input_TAVEX.input»");
      throw Stop();
    case R::hexagonal_c:
      free_line(o, "ERROR: c MUST NOT be 0 for type_lattice 5");
      throw Stop();
    case R::index_too_large:  // the facet file's reader refuses such an index first
    case R::other:
      break;
  }
  throw Stop(e.what());
}

void euler_check(const Polyhedron& p, TextOut& o) {
  const long long F = p.facet_count;
  const long long E = static_cast<long long>(p.edges.size());
  const long long V = static_cast<long long>(p.vertices.size());
  const long long X = F - E + V;
  free_line(o);
  free_line(o, "============================================================================================= ");
  free_line(o, "======= CHECK EULER ========:");
  free_line(o, "Simply Connected Polyhedron (Convex) :: #Facets - #Edges + #Vertices = 2");
  free_line(o, "HERE:");
  free_line(o, F, " - ", E, " + ", V, "  == ", X);
  free_line(o);
  if (X == 2) {
    free_line(o, "EULER WINS: The strength of Pure MATH !!");
    free_line(o, "Your solid MAY be a closed convex one !!! (BUT check it graphically with out.plot-gnuplot.plt !!)");
  } else {
    free_line(o, "***** ATTENTION ***** ");
    free_line(o, "¡¡¡¿¿¿¿ EHHHH  ??" "?!! Is your solid closed ??? CHECK IT !!!!!!");
  }
  free_line(o);
  free_line(o, kPlus70);
  free_line(o, kPlus70);
  free_line(o, "NORMAL END of the code");
  free_line(o, "THE END");
  free_line(o);
}

namespace {

std::string column(const char* name, long long n) {
  char b[64];
  std::snprintf(b, sizeof b, "  %-10s %10lld", name, n);
  return b;
}

}  // namespace

void print_sites(const Sites& s, const Inputs& inputs, TextOut& console, const std::vector<std::string>& symbols) {
  free_line(console);
  bool uniform = true;
  for (const ShellFacts& sh : s.shells) uniform = uniform && sh.bulk_count == s.bulk_count;
  if (uniform) {
    free_line(console, ".... Atom sites: neighbours closer than " + format_real(s.cutoff) + " (bulk count " +
                           std::to_string(s.bulk_count) + ")");
  } else {
    free_line(console, ".... Atom sites: neighbours in the first shell of each basis atom (per species below)");
  }
  free_line(console, column("atoms", s.count));
  free_line(console, column("surface", s.surface));
  char b[64];
  std::snprintf(b, sizeof b, "  %-10s %10.6f", "dispersion", s.dispersion());
  free_line(console, std::string(b));
  for (int k = 0; k < kSiteKinds; ++k) {
    const SiteKind kind = static_cast<SiteKind>(k);
    free_line(console, column(std::string(site_name(kind)).c_str(), s.by_kind[static_cast<size_t>(k)]));
  }
  for (size_t f = 0; f < s.by_family.size(); ++f)
    free_line(console, column("facet", s.by_family[f]) + "  " + family_name(inputs, static_cast<int>(f)));
  if (s.supported) {
    free_line(console, column("interface", s.interface));
    free_line(console, column("perimeter", s.perimeter));
  }
  std::string cn = "  cn";
  for (size_t k = 0; k < s.cn_histogram.size(); ++k)
    if (s.cn_histogram[k] != 0) cn += "  " + std::to_string(k) + ":" + std::to_string(s.cn_histogram[k]);
  free_line(console, cn);
  if (s.species_count.size() < 2) return;
  for (size_t k = 0; k < s.species_count.size(); ++k) {
    const std::string name = k < symbols.size() ? symbols[k] : "species " + std::to_string(k + 1);
    double cutoff = 0.0;
    for (const ShellFacts& sh : s.shells)
      if (static_cast<size_t>(sh.species) == k) cutoff = std::max(cutoff, sh.cutoff);
    free_line(console, column(name.c_str(), s.species_count[k]) + "  surface " + std::to_string(s.species_surface[k]) +
                           ", bulk count " + std::to_string(s.species_bulk[k]) + ", neighbours closer than " +
                           format_real(cutoff));
  }
}

void print_size(const SizeByAtoms& size, TextOut& console, bool filled) {
  free_line(console);
  if (size.target > 0) {
    free_line(console, " >>>>> --atoms " + std::to_string(size.target) + " :: every w multiplied by " +
                           format_real(size.factor) + " {" + std::to_string(size.count) + "  atoms}");
    return;
  }
  const bool volume = size.volume > 0.0;
  std::string line = std::string(" >>>>> --") + (volume ? "volume " : "diameter ") +
                     format_real(volume ? size.volume : size.diameter) + " :: every w multiplied by " +
                     format_real(size.factor) + " {" + (volume ? "volume " : "diameter ") + format_real(size.reached);
  if (filled) line += ", " + std::to_string(size.count) + "  atoms";
  free_line(console, line + "}");
}

void note_repeated_families(const Planes& planes, const std::string& facet_file, std::FILE* notes) {
  if (notes == nullptr || planes.planes.empty()) return;
  // Per family: 1 while every plane so far is a copy, 0 once one is not. A family that only partly overlaps
  // others (a wider family after a narrower one) is deliberate and not named.
  std::vector<signed char> repeats(static_cast<size_t>(planes.planes.back().family) + 1, -1);
  for (const Plane& p : planes.planes) {
    signed char& r = repeats[static_cast<size_t>(p.family)];
    r = (r != 0 && p.is_copy) ? 1 : 0;
  }
  for (size_t f = 0; f < repeats.size(); ++f) {
    if (repeats[f] != 1) continue;
    std::fprintf(notes,
                 "tavex: note: %s, line %zu: family %zu repeats planes given before (they add no vertex, but every "
                 "triple with them is still searched)\n",
                 facet_file.c_str(), f + 2, f + 1);
  }
}

}  // namespace tavex
