/*
 * Builds the cell vectors and the atom positions inside one cell for the filling lattice that
 * type_lattice selects. Kinds 1 to 4 share a cube of edge a and differ in their basis; kind 5
 * replaces the vectors and has one atom per cell. Positions are Cartesian lengths, not fractions
 * of the cell.
 */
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

// Rows 1-4: the face-centred cell.
void set_fcc_rows(std::vector<Vec3>& pos, double a) {
  // Row 0 stays the origin it was assigned, so pos must already hold at least four rows.
  const double h = a / 2;
  pos[1] = {h, h, 0.0};
  pos[2] = {0.0, h, h};
  pos[3] = {h, 0.0, h};
}

// The vertical vector of the hexagonal lattice, from the user. A zero length
// would make every layer the same one and leave the cell range undefined.
double read_displacement_c(OutFile& console, std::FILE* standard_input) {
  free_line(console, "Dammi spostamento c:");
  // The prompt has to be out before the read below blocks.
  console.flush();
  FreeReader in(standard_input, "standard input");
  double c = 0.0;
  if (in.read({FreeReader::finite_real(c, "c")}) == 0) in.fail("expected a finite real for c, found '/'");
  if (c == 0.0) {
    free_line(console, "ERROR: c MUST NOT be 0 for type_lattice 5");
    throw Stop();
  }
  return c;
}

}  // namespace

Lattice primitive_vectors(int type_lattice, double a, OutFile& console, std::FILE* standard_input, double given_c) {
  Lattice lat;
  Vec3& vet_prim1 = lat.vet_prim1;
  Vec3& vet_prim2 = lat.vet_prim2;
  Vec3& vet_prim3 = lat.vet_prim3;
  vet_prim1 = {1.0, 0.0, 0.0};
  vet_prim2 = {0.0, 1.0, 0.0};
  vet_prim3 = {0.0, 0.0, 1.0};
  scale(vet_prim1, a);
  scale(vet_prim2, a);
  scale(vet_prim3, a);

  std::vector<Vec3>& pos = lat.basis;
  switch (type_lattice) {
    case 1:
      pos.assign(1, Vec3{});
      break;
    case 2:
      pos.assign(2, Vec3{});
      pos[1] = {a / 2, a / 2, a / 2};
      break;
    case 3:
      pos.assign(4, Vec3{});
      set_fcc_rows(pos, a);
      break;
    case 4:
      pos.assign(8, Vec3{});
      set_fcc_rows(pos, a);
      // A second face-centred set, shifted by a quarter of the edge along each axis: with a = 4,
      // row 1 (2, 2, 0) gives row 5 (3, 3, 1).
      for (size_t k = 0; k < 4; ++k)
        for (int c = 0; c < 3; ++c) pos[k + 4][c] = pos[k][c] + a / 4;
      break;
    case 5: {
      // Simple hexagonal: one atom at every lattice point.
      vet_prim1 = {1.0, 0.0, 0.0};
      scale(vet_prim1, a);
      vet_prim2 = {1.0, 0.0, 0.0};
      // The factor is sqrt(3): after the scaling the vector is (a/2, a sqrt(3)/2, 0), of length a
      // and at 60 degrees to vet_prim1.
      vet_prim2[1] = vet_prim2[1] + 1.7320508075688772;
      for (double& c : vet_prim2) c = (c * a) / 2;
      vet_prim3 = {0.0, 0.0, 1.0};
      // A given_c of 0 stands for "not given" and leads to the question on the console.
      lat.c = given_c != 0.0 ? given_c : read_displacement_c(console, standard_input);
      scale(vet_prim3, lat.c);
      pos.assign(1, Vec3{});
      break;
    }
    default:
      free_line(console, "ERROR: type_lattice must be 1, 2, 3, 4 or 5 in «Input_TAVEX.input»");
      throw Stop();
  }
  return lat;
}

}  // namespace tavex
