#include <cmath>

#include "atomistic/atomistic.hpp"
#include "textio/errors.hpp"
#include "textio/free_format.hpp"
#include "textio/free_reader.hpp"

namespace tavex {

namespace {

void scale(Vec3& u, double f) {
  for (double& c : u) c = c * f;
}

// Rows 1-4: the face-centred cell, in the order its components are set.
void set_fcc_rows(Table<double>& pos, double a) {
  const double h = a / 2;
  pos(2, 1) = h;
  pos(2, 2) = h;
  pos(2, 3) = 0.0;
  pos(3, 1) = 0.0;
  pos(3, 2) = h;
  pos(3, 3) = h;
  pos(4, 1) = h;
  pos(4, 2) = 0.0;
  pos(4, 3) = h;
}

// The vertical vector of the hexagonal lattice, from the user. A zero length
// would make every layer the same one and leave the cell range undefined.
double read_displacement_c(Variables& v) {
  free_line(v.console, "Dammi spostamento c:");
  v.console.flush();
  FreeReader in(v.standard_input, "standard input");
  double c = 0.0;
  if (in.read({FreeReader::finite_real(c, "c")}) == 0) in.fail("expected a finite real for c, found '/'");
  if (c == 0.0) {
    free_line(v.console, "ERROR: c MUST NOT be 0 for type_lattice 5");
    throw Stop();
  }
  return c;
}

}  // namespace

void primitive_vectors(Variables& v, int type_lattice, double a, Vec3& vet_prim1, Vec3& vet_prim2,
                       Vec3& vet_prim3, int& num_basi_cella) {
  vet_prim1 = {1.0, 0.0, 0.0};
  vet_prim2 = {0.0, 1.0, 0.0};
  vet_prim3 = {0.0, 0.0, 1.0};
  scale(vet_prim1, a);
  scale(vet_prim2, a);
  scale(vet_prim3, a);

  Table<double>& pos = v.posizbase;
  switch (type_lattice) {
    case 1:
      num_basi_cella = 1;
      pos.reserve_rows(1, 3);
      break;
    case 2:
      num_basi_cella = 2;
      pos.reserve_rows(2, 3);
      for (int c = 1; c <= 3; ++c) pos(2, c) = a / 2;
      break;
    case 3:
      num_basi_cella = 4;
      pos.reserve_rows(4, 3);
      set_fcc_rows(pos, a);
      break;
    case 4:
      num_basi_cella = 8;
      pos.reserve_rows(8, 3);
      set_fcc_rows(pos, a);
      for (int k = 1; k <= 4; ++k)
        for (int c = 1; c <= 3; ++c) pos(k + 4, c) = pos(k, c) + a / 4;
      break;
    case 5: {
      // Simple hexagonal: one atom at every lattice point.
      vet_prim1 = {1.0, 0.0, 0.0};
      scale(vet_prim1, a);
      vet_prim2 = {1.0, 0.0, 0.0};
      vet_prim2[1] = vet_prim2[1] + 1.7320508075688772;
      for (double& c : vet_prim2) c = (c * a) / 2;
      vet_prim3 = {0.0, 0.0, 1.0};
      scale(vet_prim3, read_displacement_c(v));
      num_basi_cella = 1;
      pos.reserve_rows(1, 3);
      break;
    }
    default:
      free_line(v.console, "ERROR: type_lattice must be 1, 2, 3, 4 or 5 in «Input_TAVEX.input»");
      throw Stop();
  }
}

}  // namespace tavex
