#include <string_view>

#include "symmetry/symmetry.hpp"
#include "textio/fixed_format.hpp"
#include "textio/free_format.hpp"

namespace tavex {

namespace {

struct Normal {
  int h, k, l;
};

// The normals of a rule after the first one (the family's normal as read), in
// their order of generation.
int further_normals(int rule, int h, int k, int l, Normal out[16]) {
  int n = 0;
  auto add = [&](int a, int b, int c) { out[n++] = {a, b, c}; };
  auto four_mm = [&](int lz) {  // the eight of rule 95 with l replaced by lz
    add(h, k, lz), add(h, -k, lz), add(-h, k, lz), add(-h, -k, lz);
    add(k, h, lz), add(k, -h, lz), add(-k, h, lz), add(-k, -h, lz);
  };
  switch (rule) {
    case 1:
      add(h, k, l);
      break;
    case 2:
      add(h, k, l), add(-h, -k, l);
      break;
    case 4:
      add(h, k, l), add(-h, -k, l), add(h, -k, l), add(-h, k, l);
      break;
    case 93:
      add(0, k, l), add(0, -k, l), add(k, 0, l), add(-k, 0, l);
      break;
    case 94:
      add(h, 0, l), add(-h, 0, l), add(0, h, l), add(0, -h, l);
      break;
    case 95:
      four_mm(l);
      break;
    case 11:
      add(0, 0, l), add(0, 0, -l);
      break;
    case 14:
      add(h, k, l), add(-h, -k, l), add(h, -k, l), add(-h, k, l);
      add(h, k, -l), add(-h, -k, -l), add(h, -k, -l), add(-h, k, -l);
      break;
    case 103:
      add(0, k, l), add(0, -k, l), add(k, 0, l), add(-k, 0, l);
      add(0, k, -l), add(0, -k, -l), add(k, 0, -l), add(-k, 0, -l);
      break;
    case 104:
      add(h, 0, l), add(-h, 0, l), add(0, h, l), add(0, -h, l);
      add(h, 0, -l), add(-h, 0, -l), add(0, h, -l), add(0, -h, -l);
      break;
    case 105:
      four_mm(l);
      four_mm(-l);
      break;
    default:
      break;
  }
  return n;
}

void write_plane_list(Variables& v, int num) {
  OutFile out = OutFile::open(v.path("out.normals-multiplicity.txt"));
  free_line(out, num);
  static const Format line("(a2,3i5,a,f10.5,a,a,i5,a)");
  for (int p = 1; p <= num; ++p) {
    const char t = v.type_surf(p);
    line.write(out, {std::string_view(&t, 1), v.normali(p, 1), v.normali(p, 2), v.normali(p, 3), "  w ", v.esup(p),
                     "  x 1 ", " == normali(", p, ",:)"});
  }
  out.close();
}

}  // namespace

void sistema_multiplicity(Variables& v, int num_letti, int num) {
  v.normali.reserve_rows(static_cast<size_t>(num), 3);
  v.esup.reserve_rows(static_cast<size_t>(num));
  v.prod.reserve_rows(static_cast<size_t>(num));
  v.type_surf.reserve_rows(static_cast<size_t>(num));

  int r = 0;
  Normal normals[16];
  for (int i = 1; i <= num_letti; ++i) {
    const int n = further_normals(v.codice(i), v.normali_letti(i, 1), v.normali_letti(i, 2), v.normali_letti(i, 3),
                                  normals);
    // The first normal of every rule is the family's normal as read.
    for (int g = 0; g < n; ++g) {
      ++r;
      v.normali(r, 1) = normals[g].h;
      v.normali(r, 2) = normals[g].k;
      v.normali(r, 3) = normals[g].l;
      v.esup(r) = v.esup_letti(i);
      v.prod(r) = v.prod_letti(i);
      v.type_surf(r) = v.type_surf_letti(i);
    }
  }

  v.normali_letti.release();
  v.esup_letti.release();
  v.prod_letti.release();
  v.volte.release();
  v.codice.release();
  v.type_surf_letti.release();

  write_plane_list(v, num);
  free_line(v.console);
  free_line(v.console, " >>>>> out.normals-multiplicity.txt :: Normals with their explicit multiplicity");
  free_line(v.console, "--------------------------------------------------------------------------------");
}

}  // namespace tavex
