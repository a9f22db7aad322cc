#pragma once
// The solid as a point cloud for meshing tools.
#include "model/solid.hpp"
#include "textio/out_file.hpp"
#include "textio/output_dir.hpp"

namespace tavex {

// Writes out.solid_by_points.xyz (3f20.10 per point, unit of w): the V vertices (5-decimal values), the n - 1
// equally spaced interior points of every edge from its first vertex towards its second (none when n <= 1), and
// the barycentres of the counted facets in plane order; then copies it to ordinato.txt. Prints its console lines.
// The edge points are formatted in runs on up to `threads` threads (one for a small cloud) and written in edge
// order: the same bytes for any count.
// Errors: FileError (exit 2) when a file cannot be written or the copy fails.
void solid_by_points(const Solid& solid, int n, const OutputDir& dir, OutFile& console, unsigned threads = 1);

}  // namespace tavex
