#pragma once
#include "model/variables.hpp"

namespace tavex {

// Intersects planes i, j, k. Returns false (point untouched) when their normals
// are linearly dependent.
bool point_3_planes(const Variables& v, int i, int j, int k, double point[3]);

// Half-space test of a point against every plane; raises volte_dentro by 1.
bool point_inside(Variables& v, const double point[3]);

// Merges the `inside_count` records of temp.vertices-in.dat into vertices,
// writes out.vertices.dat, out.distance-vertices-B.dat and out.plot-gnuplot.plt,
// sets altezza and numero_vertice. Returns V and P.
void crea_elenco_vertici(Variables& v, long long inside_count, int& V, int& P);

}  // namespace tavex
