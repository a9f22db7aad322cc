#include "crystal/crystal.hpp"
#include "symmetry/symmetry.hpp"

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

}  // namespace

Planes expand_families(const Inputs& inputs) {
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
  return planes;
}

}  // namespace tavex
