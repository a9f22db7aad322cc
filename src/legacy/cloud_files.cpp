// The solid as a point cloud for meshing: vertices, equally spaced points along every edge, facet barycentres;
// and its copy ordinato.txt.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/threads.hpp"
#include "io/fixed_format.hpp"
#include "io/free_format.hpp"
#include "io/ordered_writer.hpp"
#include "io/safe_files.hpp"
#include "legacy/legacy.hpp"

namespace tavex {

namespace {

const char* const kCloud = "out.solid_by_points.xyz";
const char* const kCopy = "ordinato.txt";

void put_point(TextOut& o, const Vec3& x) {
  static const Format f("(3f20.10)");
  f.write(o, {x[0], x[1], x[2]});
}

// Points per piece of edges formatted on one thread.
constexpr double kChunkPoints = 1 << 13;

}  // namespace

void write_cloud_files(const Polyhedron& p, const LegacyMeasures& m, int n, const OutputDir& dir, TextOut& console,
                       unsigned threads) {
  // Vertices, n - 1 points per edge and the barycentres, 61 bytes a line (3f20.10), in each of the two files.
  const double points = static_cast<double>(p.vertices.size()) +
                        static_cast<double>(p.edges.size()) * std::fmax(0.0, static_cast<double>(n) - 1.0) +
                        static_cast<double>(p.facet_count);
  ensure_room(dir.dir(), std::string(kCloud) + " and " + kCopy, 2.0 * points, 61.0);
  // The copy is written beside the cloud, line for line, and neither is put in place before both are complete:
  // a failure leaves the old pair as it was.
  ResultFile cloud = dir.open(kCloud);
  ResultFile copy = dir.open(kCopy);
  copy.set_notes(dir.notes(), kCloud);  // the same lines: a value too wide is noted once, for the cloud
  const std::array<TextOut*, 2> both{&cloud, &copy};
  for (TextOut* o : both)
    for (const Vec3& x : p.printed_vertices) put_point(*o, x);
  const size_t E = p.edges.size();
  const double per_edge = std::fmax(1.0, static_cast<double>(n) - 1.0);
  const size_t edges = static_cast<size_t>(std::fmax(1.0, std::floor(kChunkPoints / per_edge)));
  write_in_order(
      both, (E + edges - 1) / edges, threads_for_work(threads, static_cast<double>(E) * per_edge, kChunkPoints),
      [&](size_t c, const std::array<TextOut*, 2>& out) {
        for (size_t e = c * edges, end = std::min(E, (c + 1) * edges); e < end; ++e)
          for (int j = 1; j < n; ++j) {
            const Vec3 x = edge_point(p, e, j, n);
            put_point(*out[0], x);
            put_point(*out[1], x);
          }
        return 0;
      },
      [](size_t, int) {});
  for (TextOut* o : both)
    for (size_t q = 0; q < p.facets.size(); ++q)
      if (!p.facets[q].polygon.empty()) put_point(*o, m.facet_barycentres[q]);
  cloud.flush();
  copy.flush();
  cloud.close();
  copy.close();
  free_line(console,
            " >>>>> out.solid_by_points.xyz  == ordinato.txt :: solid by several points (for COMSOL -> mesh -> "
            "import in COMSOL)");
  free_line(console);
}

}  // namespace tavex
