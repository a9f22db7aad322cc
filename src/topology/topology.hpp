#pragma once
// The topology of the solid: edges between the vertices, and the facet of every plane.
#include "model/planes.hpp"
#include "model/solid.hpp"
#include "textio/out_file.hpp"
#include "textio/output_dir.hpp"

namespace tavex {

// Finds the edges: every pair of vertices (in label order p1 < p2) that shares at least two planes.
// Reads solid.vertices (V x 3, the 5-decimal values, unit of w) and solid.vertex_planes; fills solid.edges
// (E pairs of 0-based vertex indices). Writes out.gnuplot.xyz, out.edges_length.dat (length, shared planes,
// direction as the cross product of the first two shared normals) and out.bound-vertices.dat (the pairs as
// 1-based labels), and their console lines.
void determine_edges(const Planes& planes, const OutputDir& dir, OutFile& console, Solid& solid);

// P: the width of the plane columns of out.gnuplot.xyz, the longest vertex plane list and at least 3.
int plane_slots(const Solid& solid);

// The facet of every plane: its vertices ordered by walking along solid.edges from the lowest label, the
// barycentre (mean of the walk's slots) and the area of the fan of triangles from it (unit of w squared).
// Fills solid.facet_polygons, solid.facet_areas, solid.facet_barycentres (M each; NaN for a plane without
// vertices) and solid.facet_count (areas above the facet threshold). Writes out.AREAS.dat,
// out.coordinates-baricenter-facets.xyz, out.gnuplot-triangulation-facets.xyz, out.colored-surfaces.xyz,
// temp.valore.txt (the edge count) and temp.areas.vertexrandom (the last plane's vertex labels) unless `scratch`
// is false. The planes' lines are formatted in runs on up to `threads` threads (one for a small solid) and
// written in plane order: the same bytes for any count.
void areas_compute(const Planes& planes, const OutputDir& dir, OutFile& console, Solid& solid,
                   bool scratch = true, unsigned threads = 1);

// Area of a triangle by Heron's formula (0 for collinear points).
double area_triangle(const double vet1[3], const double vet2[3], const double vet3[3]);

// Barycentre of the polygon of plane iplane (1-based label) and its block in the two fan plot files.
// elenco[0..nv] holds slots 1..nv+1 as 1-based vertex labels of solid.vertices (slot nv+1 closes the polygon);
// a slot holding 0 holds no vertex and is skipped.
void baricenter_compute(const Planes& planes, const Solid& solid, int iplane, int nv, const int* elenco,
                        double baricentro[3], OutFile& triangulation, OutFile& colored);

}  // namespace tavex
