#pragma once
#include "model/variables.hpp"

namespace tavex {

// Writes the point cloud of vertices, edge points and facet barycentres to
// out.solid_by_points.xyz and its copy ordinato.txt.
void solid_by_points(Variables& v, int n);

}  // namespace tavex
