#include <string_view>

#include "crystal/crystal.hpp"
#include "symmetry/symmetry.hpp"
#include "textio/fixed_format.hpp"
#include "textio/free_format.hpp"
#include "textio/rules.hpp"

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

void write_plane_list(const Planes& planes, const OutputDir& dir) {
  OutFile out = dir.open("out.normals-multiplicity.txt");
  free_line(out, planes.planes.size());
  static const Format line("(a2,3i5,a,f10.5,a,a,i5,a)");
  for (size_t r = 0; r < planes.planes.size(); ++r) {
    const Plane& p = planes.planes[r];
    // The type is a single char with no terminator, hence the view of length 1.
    line.write(out, {std::string_view(&p.type, 1), p.hkl[0], p.hkl[1], p.hkl[2], "  w ", p.w, "  x 1 ",
                     " == normali(", static_cast<long long>(r + 1), ",:)"});
  }
  out.close();
}

}  // namespace

Planes sistema_multiplicity(const Inputs& inputs, const OutputDir& dir, OutFile& console) {
  Planes planes;
  Normal normals[16];
  for (size_t i = 0; i < inputs.families.size(); ++i) {
    const Family& f = inputs.families[i];
    auto add = [&](const std::array<int, 3>& hkl) {
      Plane p;
      p.hkl = hkl;
      p.w = f.w;
      p.type = f.type;
      p.family = static_cast<int>(i);
      planes.planes.push_back(p);
    };
    if (inputs.crystal.group && f.type == 'S') {
      // The orbit starts with the family's own indices, as every rule does.
      for (const Hkl& hkl : orbit(*inputs.crystal.group, f.hkl)) add(hkl);
      continue;
    }
    const int n = further_normals(f.rule, f.hkl[0], f.hkl[1], f.hkl[2], normals);
    // The first normal of every rule is the family's normal as read.
    for (int g = 0; g < n; ++g) add({normals[g].h, normals[g].k, normals[g].l});
  }
  write_plane_list(planes, dir);
  free_line(console);
  free_line(console, " >>>>> out.normals-multiplicity.txt :: Normals with their explicit multiplicity");
  free_line(console, rules::kDashes80);
  return planes;
}

}  // namespace tavex
