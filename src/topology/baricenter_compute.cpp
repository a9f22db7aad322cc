#include <array>

#include "textio/fixed_format.hpp"
#include "textio/free_format.hpp"
#include "topology/topology.hpp"

namespace tavex {

namespace {

const char* const kBarycentreMark = "  #  BARICENTER ";

// Mean of the vertices in slots 1..nv, skipping empty slots.
void mean_of_slots(const Solid& solid, int nv, const int* elenco, double baricentro[3]) {
  for (int c = 0; c < 3; ++c) {
    double sum = 0.0;
    int count = 0;
    for (int pos = 0; pos < nv; ++pos) {
      if (elenco[pos] == 0) continue;
      sum += solid.vertices[static_cast<size_t>(elenco[pos] - 1)][c];
      ++count;
    }
    baricentro[c] = sum / count;
  }
}

void write_block_head(const Planes& planes, OutFile& out, int iplane) {
  static const Format rule("(a)");
  rule.write(out, {"#-----------------------------------------"});
  free_line(out, "# Facet Label = ", iplane);
  const std::array<int, 3>& n = planes.planes[static_cast<size_t>(iplane - 1)].hkl;
  free_line(out, "# normali(label,:) = ", n[0], n[1], n[2]);
  free_line(out);
}

// One segment from each vertex to the barycentre. There is no vertex to draw for
// an empty slot, so it gets no segment.
void write_triangulation(const Planes& planes, const Solid& solid, OutFile& out, int iplane, int nv, const int* elenco,
                         const double bar[3]) {
  static const Format vertex_line("(3f10.3,a,i5)");
  static const Format centre_line("(3f10.3,a)");
  write_block_head(planes, out, iplane);
  for (int pos = 0; pos < nv; ++pos) {
    const int k = elenco[pos];
    if (k == 0) continue;
    const double* x = solid.vertices[static_cast<size_t>(k - 1)].data();
    vertex_line.write(out, {x[0], x[1], x[2], "  # ", k});
    centre_line.write(out, {bar[0], bar[1], bar[2], kBarycentreMark});
    free_line(out);
    free_line(out);
  }
  free_line(out);
  free_line(out);
}

// Each fan triangle as a pm3d surface of two scans: the polygon side, then the
// barycentre twice. A side with an empty slot at either end has no triangle.
void write_colored(const Planes& planes, const Solid& solid, OutFile& out, int iplane, int nv, const int* elenco, const double bar[3]) {
  static const Format vertex_line("(3f10.3,i5,a,i5)");
  static const Format centre_line("(3f10.3,i5,a)");
  write_block_head(planes, out, iplane);
  for (int pos = 0; pos < nv; ++pos) {
    const int k1 = elenco[pos];
    const int k2 = elenco[pos + 1];
    if (k1 == 0 || k2 == 0) continue;
    const double* x1 = solid.vertices[static_cast<size_t>(k1 - 1)].data();
    const double* x2 = solid.vertices[static_cast<size_t>(k2 - 1)].data();
    vertex_line.write(out, {x1[0], x1[1], x1[2], iplane, "  # ", k1});
    vertex_line.write(out, {x2[0], x2[1], x2[2], iplane, "  # ", k2});
    free_line(out);
    centre_line.write(out, {bar[0], bar[1], bar[2], iplane, kBarycentreMark});
    centre_line.write(out, {bar[0], bar[1], bar[2], iplane, kBarycentreMark});
    free_line(out);
    free_line(out);
  }
  free_line(out);
  free_line(out);
}

}  // namespace

void baricenter_compute(const Planes& planes, const Solid& solid, int iplane, int nv, const int* elenco,
                        double baricentro[3], OutFile& triangulation, OutFile& colored) {
  mean_of_slots(solid, nv, elenco, baricentro);
  write_triangulation(planes, solid, triangulation, iplane, nv, elenco, baricentro);
  write_colored(planes, solid, colored, iplane, nv, elenco, baricentro);
}

}  // namespace tavex
