#pragma once
#include "model/variables.hpp"

namespace tavex {

// Loads out.vertices.dat into vertici and facets_vertex, finds the edges and
// writes out.gnuplot.xyz, out.edges_length.dat, out.bound-vertices.dat.
void determine_edges(Variables& v, int V, int P);

// Orders every plane's vertices into a polygon, computes facet areas and
// barycentres, writes out.AREAS.dat and out.coordinates-baricenter-facets.xyz.
void areas_compute(Variables& v, int V, int M, int P);

// Area of a triangle by Heron's formula.
double area_triangle(const double vet1[3], const double vet2[3], const double vet3[3]);

}  // namespace tavex
