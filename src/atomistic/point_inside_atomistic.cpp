#include "atomistic/atomistic_parts.hpp"

namespace tavex {

PlaneTest plane_test(const Variables& v, size_t i) {
  const int* n = v.normali.row(i);
  PlaneTest t;
  int c = 3;  // the last axis with a non-zero component
  while (c > 1 && n[c - 1] == 0) --c;
  const int c1 = (c % 3) + 1;
  const int c2 = ((c + 1) % 3) + 1;
  t.c = c - 1;
  t.c1 = c1 - 1;
  t.c2 = c2 - 1;
  t.n_c = n[c - 1];
  t.n_c1 = n[c1 - 1];
  t.n_c2 = n[c2 - 1];
  t.prod = v.prod(i);
  const char letter = v.type_surf(i);
  t.tested = letter == 'S' || letter == 'B';
  // S keeps the side n . p <= prod, B the other one.
  t.keeps_below = (letter == 'S') == (n[c - 1] > 0);
  return t;
}

bool point_inside_atomistic(const Variables& v, const Vec3& punto) {
  for (size_t i = 1; i <= v.normali.rows(); ++i) {
    const PlaneTest t = plane_test(v, i);
    if (t.tested && t.rejects(punto.data())) return false;
  }
  return true;
}

InsidePlanes::InsidePlanes(const Variables& v) {
  for (size_t i = 1; i <= v.normali.rows(); ++i) {
    const PlaneTest t = plane_test(v, i);
    if (t.tested) tests_.push_back(t);
  }
}

}  // namespace tavex
