// The solid as a point cloud for meshing: vertices, equally spaced points along
// every edge, facet barycentres; then the copy ordinato.txt.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "export/export.hpp"
#include "parallel/default_thread_count.hpp"
#include "parallel/ordered_chunks.hpp"
#include "parallel/spare_pool.hpp"
#include "textio/errors.hpp"
#include "textio/fixed_format.hpp"
#include "textio/free_format.hpp"
#include "textio/overflow_notes.hpp"
#include "textio/safe_files.hpp"

namespace tavex {

namespace {

const char* const kCloud = "out.solid_by_points.xyz";
const char* const kCopy = "ordinato.txt";

const Format& point_format() {
  static const Format f("(3f20.10)");
  return f;
}

void put_point(OutFile& o, double x, double y, double z) { point_format().write(o, {x, y, z}); }

void write_vertices(const Solid& solid, OutFile& o) {
  for (const std::array<double, 3>& x : solid.vertices) put_point(o, x[0], x[1], x[2]);
}

// The n - 1 interior division points of the edges [begin, end), from p1 towards p2.
void write_edge_points(const Solid& solid, int n, size_t begin, size_t end, OutFile& o) {
  const double dn = n;
  for (size_t q = begin; q < end; ++q) {
    const std::array<int, 2>& e = solid.edges[q];
    const double* a = solid.vertices[static_cast<size_t>(e[0])].data();
    const double* b = solid.vertices[static_cast<size_t>(e[1])].data();
    const double diff[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    for (int j = 1; j < n; ++j) {
      const double dj = j;
      put_point(o, a[0] + (diff[0] * dj) / dn, a[1] + (diff[1] * dj) / dn, a[2] + (diff[2] * dj) / dn);
    }
  }
}

// Points per chunk of edges formatted on one thread.
constexpr double kChunkPoints = 1 << 13;

// The edge points of every edge: in runs of edges formatted in parallel and written in order when there are
// enough of them. A run with a value too wide for its field is written again straight into the file, whose
// notes report it as a run on one thread does.
void write_all_edge_points(const Solid& solid, int n, unsigned threads, OutFile& o) {
  const size_t E = solid.edges.size();
  const double per_edge = std::fmax(1.0, static_cast<double>(n) - 1.0);
  const size_t edges = static_cast<size_t>(std::fmax(1.0, std::floor(kChunkPoints / per_edge)));
  const size_t chunks = (E + edges - 1) / edges;
  struct Text {
    std::string text;
    bool overflowed = false;
  };
  const unsigned workers = threads_for_work(threads, static_cast<double>(E) * per_edge, kChunkPoints);
  if (workers <= 1 || chunks <= 1) {
    write_edge_points(solid, n, 0, E, o);  // one thread: straight into the file
    return;
  }
  SparePool<Text> spare;  // handed back once written
  ordered_chunks(
      chunks, workers,
      [&](size_t c) {
        Text t = spare.take();
        OverflowNotes notes;  // kept, not printed
        OutFile sink;         // a memory sink
        sink.reuse_memory(std::move(t.text));
        sink.set_notes(&notes);
        write_edge_points(solid, n, c * edges, std::min(E, (c + 1) * edges), sink);
        t.text = sink.take_memory();
        t.overflowed = !notes.noted().empty();
        return t;
      },
      [&](size_t c, Text t) {
        if (t.overflowed) write_edge_points(solid, n, c * edges, std::min(E, (c + 1) * edges), o);
        else o.put(t.text);
        spare.give(std::move(t));
      });
}

// The barycentres that out.coordinates-baricenter-facets.xyz lists: those of the
// counted facets, in plane order.
void write_barycentres(const Solid& solid, OutFile& o) {
  for (size_t q = 0; q < solid.facet_counted.size(); ++q) {
    if (!solid.facet_counted[q]) continue;
    const std::array<double, 3>& b = solid.facet_barycentres[q];
    put_point(o, b[0], b[1], b[2]);
  }
}

void copy_cloud(const OutputDir& dir) { copy_result(dir, kCloud, kCopy); }

}  // namespace

void solid_by_points(const Solid& solid, int n, const OutputDir& dir, OutFile& console, unsigned threads) {
  // Vertices, n - 1 points per edge and the barycentres, 61 bytes a line (3f20.10).
  const double points = static_cast<double>(solid.vertices.size()) +
                        static_cast<double>(solid.edges.size()) * std::fmax(0.0, static_cast<double>(n) - 1.0) +
                        static_cast<double>(solid.facet_count);
  ensure_room(dir.dir(), kCloud, points, 61.0);
  OutFile o = dir.open(kCloud);
  write_vertices(solid, o);
  write_all_edge_points(solid, n, threads, o);
  write_barycentres(solid, o);
  o.close();
  free_line(console,
            " >>>>> out.solid_by_points.xyz  == ordinato.txt :: solid by several points (for COMSOL -> mesh -> "
            "import in COMSOL)");
  free_line(console);
  copy_cloud(dir);
}

}  // namespace tavex
