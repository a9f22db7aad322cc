#include "legacy/legacy.hpp"

namespace tavex {

void write_solid_files(const Model& m, const OutputDir& dir, TextOut& console, bool scratch, unsigned threads) {
  write_vertex_files(m.planes, m.poly, m.legacy, dir, console);
  write_edge_files(m.planes, m.poly, m.legacy, dir, console);
  write_facet_files(m.planes, m.poly, m.legacy, dir, console, scratch, threads);
  write_cloud_files(m.poly, m.legacy, m.inputs.control.edge_segments, dir, console, threads);
  write_measure_files(m.inputs, m.planes, m.legacy, dir, console);
}

}  // namespace tavex
