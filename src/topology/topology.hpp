#pragma once
#include "model/variables.hpp"
#include "textio/out_file.hpp"

namespace tavex {

// Loads out.vertices.dat into vertici and facets_vertex, finds the edges and
// writes out.gnuplot.xyz, out.edges_length.dat, out.bound-vertices.dat.
void determine_edges(Variables& v, int V, int P);

// Orders every plane's vertices into a polygon, computes facet areas and
// barycentres, writes out.AREAS.dat and out.coordinates-baricenter-facets.xyz.
void areas_compute(Variables& v, int V, int M, int P);

// Area of a triangle by Heron's formula.
double area_triangle(const double vet1[3], const double vet2[3], const double vet3[3]);

// Barycentre of the polygon of plane iplane and its block in the two fan plot
// files. elenco[0..nv] holds slots 1..nv+1 (slot nv+1 closes the polygon); a
// slot holding 0 holds no vertex.
void baricenter_compute(const Variables& v, int iplane, int nv, const int* elenco, double baricentro[3],
                        OutFile& triangulation, OutFile& colored);

}  // namespace tavex
