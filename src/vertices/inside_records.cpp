#include <algorithm>
#include <cmath>
#include <optional>

#include "parallel/default_thread_count.hpp"
#include "parallel/parallel_for.hpp"
#include "vertices/inside_search.hpp"
#include "model/tolerances.hpp"

namespace tavex {

namespace {

struct Triple {
  int i, j, k;
  unsigned corner;
  bool operator<(const Triple& o) const {
    if (i != o.i) return i < o.i;
    if (j != o.j) return j < o.j;
    if (k != o.k) return k < o.k;
    return corner < o.corner;
  }
  bool same_planes(const Triple& o) const { return i == o.i && j == o.j && k == o.k; }
};

// The planes (0-based) that pass within `near` of corner x or beyond it, ascending.
std::vector<int> planes_near(const std::vector<KeptSide>& sides, const std::array<double, 3>& x, double near) {
  std::vector<int> labels;
  for (size_t l = 0; l < sides.size(); ++l) {
    const KeptSide& s = sides[l];
    if (s.d - (s.u[0] * x[0] + s.u[1] * x[1] + s.u[2] * x[2]) <= near) labels.push_back(static_cast<int>(l));
  }
  return labels;
}

// Plane tests (a few nanoseconds each) per thread started, at least.
constexpr double kLeastTests = 1 << 18;

}  // namespace

InsideSearch inside_records(const PlaneSet& planes, unsigned threads) {
  if (!output_sensitive_applies(planes)) return triple_search_records(planes, threads);
  InsideSearch s;
  s.inside_calls = inside_test_counts(planes, threads);
  const int M = planes.size();
  const std::vector<std::array<double, 3>> corners = relaxed_solid_vertices(planes);
  if (corners.empty()) return s;

  const CutScale scale = cut_scale(planes);
  const double near = tol::kSearchNearFactor * scale.relax;
  std::vector<KeptSide> sides;
  for (int l = 0; l < M; ++l) sides.push_back(kept_side(planes, l, 0.0));
  const auto near_sets = parallel_for(
      corners.size(), threads_for_work(threads, static_cast<double>(corners.size()) * M, kLeastTests),
      [&](size_t c) { return planes_near(sides, corners[c], near); }, 16);

  std::vector<Triple> triples;
  for (size_t c = 0; c < corners.size(); ++c) {
    const std::vector<int>& K = near_sets[c];
    for (size_t a = 0; a < K.size(); ++a)
      for (size_t b = a + 1; b < K.size(); ++b)
        for (size_t d = b + 1; d < K.size(); ++d) triples.push_back({K[a], K[b], K[d], static_cast<unsigned>(c)});
  }
  std::sort(triples.begin(), triples.end());
  triples.erase(std::unique(triples.begin(), triples.end(), [](const Triple& x, const Triple& y) { return x.same_planes(y); }),
                triples.end());

  // A plane outside the corner's near set is at least `near` inside at the
  // corner; a point within near / 4 of the corner is then more than the slack
  // inside it, and only the near set can reject the point.
  const double close = near / 4.0;
  auto verdict = [&](size_t t) -> std::optional<VertexRecord> {
    const Triple& q = triples[t];
    double p[3];
    if (!planes.intersect(q.i, q.j, q.k, p)) return std::nullopt;
    const auto& x = corners[q.corner];
    const double dx = p[0] - x[0], dy = p[1] - x[1], dz = p[2] - x[2];
    bool in = true;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) <= close) {
      for (int l : near_sets[q.corner]) in = in && !planes.test(l).rejects(p);
    } else {
      size_t hint = 0;
      in = planes.inside(p, hint);
    }
    if (!in) return std::nullopt;
    return VertexRecord{{p[0], p[1], p[2]}, {q.i, q.j, q.k}};
  };
  const unsigned verdict_threads = threads_for_work(threads, static_cast<double>(triples.size()) * M, kLeastTests);
  for (auto& r : parallel_for(triples.size(), verdict_threads, verdict, 256))
    if (r) s.records.push_back(*r);
  return s;
}

}  // namespace tavex
