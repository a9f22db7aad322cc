/*
 * Turns a family's code and index pattern into a rule number and a plane count, stored in the
 * family. further_normals later switches on that number to generate the normals, so each count
 * here must equal the number of normals its rule adds there.
 */
#include "symmetry/symmetry.hpp"
#include "textio/errors.hpp"
#include "textio/fixed_format.hpp"
#include "textio/free_format.hpp"

namespace tavex {

namespace {

enum class Pattern { zero_zero_l, n_n_l, zero_k_l, h_zero_l, h_k_l };

Pattern pattern_of(int h, int k) {
  // Tested before h == k, which (0 0 l) also meets and which would give it four planes instead of
  // one.
  if (h == 0 && k == 0) return Pattern::zero_zero_l;
  if (h == k) return Pattern::n_n_l;
  if (h == 0) return Pattern::zero_k_l;
  if (k == 0) return Pattern::h_zero_l;
  return Pattern::h_k_l;
}

struct Rule {
  int planes;
  int code;
};

// Code 0: the images under 4mm, duplicates of the special patterns left out.
Rule rule_code0(Pattern p) {
  switch (p) {
    case Pattern::zero_zero_l:
      return {1, 1};
    case Pattern::n_n_l:
      return {4, 4};
    case Pattern::zero_k_l:
      return {4, 93};
    case Pattern::h_zero_l:
      return {4, 94};
    case Pattern::h_k_l:
      return {8, 95};
  }
  return {0, 0};
}

}  // namespace

void multiplicity(Family& f, int linea, bool leading_base, int& base_planes, OutFile& console) {
  const int c = f.code;
  const int h = f.hkl[0];
  const int k = f.hkl[1];
  const int l = f.hkl[2];
  const Pattern p = pattern_of(h, k);
  Rule rule{0, 0};
  bool by_pattern_nnl = false;
  switch (c) {
    case 1:
    case 2:
    case 4:
      rule = {c, c};
      break;
    case 0:
      rule = rule_code0(p);
      by_pattern_nnl = p == Pattern::n_n_l;
      break;
    case -1:
      rule = rule_code0(p);
      // (1 1 1) goes from 4 planes under rule 4 to 8 under rule 14; (1 0 0) stays at 4 under rule
      // 94, because negating l = 0 would only repeat its planes.
      if (l != 0) rule = {2 * rule.planes, rule.code + 10};  // with the mirror image in l
      by_pattern_nnl = p == Pattern::n_n_l;
      break;
    default: {
      static const Format bad("(a,i3,a)");
      bad.write(console, {"ERROR : see file \"Wulff.input\" at line ", linea + 1, " after \"x n\" !!!!!!!!"});
      free_line(console);
      throw Stop();
    }
  }
  f.plane_count = rule.planes;
  f.rule = rule.code;
  if (leading_base) {
    base_planes += rule.planes;
    if (by_pattern_nnl) free_line(console, "num_base = ", base_planes);
  }
}

}  // namespace tavex
