#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include "wulff/search_parts.hpp"
#include "tavex/tolerances.hpp"
#include "core/threads.hpp"
#include "core/parallel_for.hpp"

namespace tavex {

bool output_sensitive_applies(const PlaneSet& planes) {
  if (planes.cartesian()) return false;
  for (int i = 0; i < planes.size(); ++i) {
    const auto& n = planes.hkl(i);
    if (n[0] == 0 && n[1] == 0 && n[2] == 0) return false;
    for (int c = 0; c < 3; ++c)
      if (std::abs(static_cast<long long>(n[c])) > tol::kSearchLargestComponent) return false;
    if (!std::isfinite(planes.prod(i)) || !std::isfinite(planes.rhs(i))) return false;
  }
  return true;
}

}  // namespace tavex

namespace tavex {

CutScale cut_scale(const PlaneSet& planes) {
  // A triple's point is N^-1 b: adjugate entries at most 2 m^2, |det| >= 1, so
  // each coordinate is at most 6 m^2 max|b|; twice that leaves the box clear.
  double m = 1.0, b = 1.0;
  for (int i = 0; i < planes.size(); ++i) {
    for (int c = 0; c < 3; ++c) m = std::max(m, std::fabs(static_cast<double>(planes.hkl(i)[c])));
    b = std::max({b, std::fabs(planes.rhs(i)), std::fabs(planes.prod(i))});
  }
  CutScale s;
  s.box = 2.0 * (6.0 * m * m * b + 1.0);
  s.relax = tol::kSearchRelaxAbsolute + tol::kSearchRelaxRelative * s.box;
  s.on_plane = tol::kSearchCutRelative * s.box;
  return s;
}

}  // namespace tavex

namespace tavex {

KeptSide kept_side(const PlaneSet& planes, int i, double relax) {
  const auto& n = planes.hkl(i);
  const double norm = std::sqrt(static_cast<double>(n[0]) * n[0] + static_cast<double>(n[1]) * n[1] +
                                static_cast<double>(n[2]) * n[2]);
  const double sign = planes.letter(i) == 'B' ? -1.0 : 1.0;
  KeptSide k;
  for (int a = 0; a < 3; ++a) k.u[a] = sign * n[a] / norm;
  k.d = sign * planes.prod(i) / norm + relax;
  return k;
}

}  // namespace tavex

namespace tavex {

namespace {

// The direction class, up to scale and sign, of a non-zero c = n_i x n_j. With t the axis of n_i's largest
// component, c_t follows from the other two (n_i . c = 0), so the class is the ratio of c's components on
// the other two axes: the smaller over the larger, correctly rounded (every multiple of c gives the same
// quotient; components below 2^21 keep two different ratios more than a rounding apart), tagged with which
// one was larger. The quotient lies in [-1, 1], so bit 62 of its pattern is free for the tag.
uint64_t direction_key(const int64_t c[3], int t) {
  const int64_t u = c[(t + 1) % 3], v = c[(t + 2) % 3];
  const bool swapped = (v < 0 ? -v : v) > (u < 0 ? -u : u);
  const int64_t num = swapped ? u : v, den = swapped ? v : u;
  // + 0.0 turns -0.0 into 0.0
  const double q = static_cast<double>(num) / static_cast<double>(den) + 0.0;
  return std::bit_cast<uint64_t>(q) | (static_cast<uint64_t>(swapped) << 62);
}

// Counts, for two rows at once, how many earlier insertions had the same key; open addressing. reset() starts
// a new count without clearing: a slot counts only when it carries the current stamp, so one table serves many
// rows and is neither zeroed nor faulted in anew for each.
class ClassCounter {
 public:
  // Starts a count of at most n insertions.
  void reset(size_t n) {
    size_t cap = 16;
    while (cap < 2 * n) cap *= 2;
    if (cap > slots_.size()) {
      slots_.assign(cap, Slot{});
      stamp_ = 0;
    }
    mask_ = cap - 1;
    ++stamp_;
  }
  // Inserts k into the first row, and into the second too when `both`; adds to pairs[r] the earlier insertions
  // of k into row r since the last reset.
  void insert(uint64_t k, bool both, long long pairs[2]) {
    uint64_t h = k * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    for (size_t s = h & mask_;; s = (s + 1) & mask_) {
      Slot& e = slots_[s];
      if (e.stamp != stamp_) {
        e = {k, stamp_, 1, both ? 1u : 0u};
        return;
      }
      if (e.key == k) {
        pairs[0] += e.count[0]++;
        if (both) pairs[1] += e.count[1]++;
        return;
      }
    }
  }

 private:
  struct Slot {
    uint64_t key = 0;
    uint32_t stamp = 0;
    uint32_t count[2] = {0, 0};  // at most the planes
  };
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  uint32_t stamp_ = 0;
};

// det(n_i, n_j, n_k) = n_k . (n_i x n_j). With n_j, n_k not parallel to n_i it
// vanishes exactly when n_i x n_k is parallel to n_i x n_j: the pairs of one
// direction class. A pair with a plane parallel to n_i is always degenerate.
// Row i, and row i2 > i of the one other plane parallel to n_i when i2 >= 0: both share the classes, and row
// i2 counts the planes after i2. calls[i] (and calls[i2]) get the counts.
void calls_of_first_planes(const PlaneSet& planes, int i, int i2, ClassCounter& classes, long long* calls) {
  const int M = planes.size();
  const auto& a = planes.hkl(i);
  classes.reset(static_cast<size_t>(M - 1 - i));
  int t = 0;
  for (int e = 1; e < 3; ++e)
    if (std::abs(a[e]) > std::abs(a[t])) t = e;
  long long independent[2] = {0, 0};  // later planes not parallel to n_i
  long long same_class_pairs[2] = {0, 0};
  for (int j = i + 1; j < M; ++j) {
    const auto& b = planes.hkl(j);
    const int64_t c[3] = {int64_t{a[1]} * b[2] - int64_t{a[2]} * b[1], int64_t{a[2]} * b[0] - int64_t{a[0]} * b[2],
                          int64_t{a[0]} * b[1] - int64_t{a[1]} * b[0]};
    if (c[0] == 0 && c[1] == 0 && c[2] == 0) continue;
    const bool both = i2 >= 0 && j > i2;
    ++independent[0];
    independent[1] += both;
    classes.insert(direction_key(c, t), both, same_class_pairs);
  }
  calls[i] = independent[0] * (independent[0] - 1) / 2 - same_class_pairs[0];
  if (i2 >= 0) calls[i2] = independent[1] * (independent[1] - 1) / 2 - same_class_pairs[1];
}

// The rows to count: (i, i2) for the two planes of a line of normals (n and a multiple of it, of either sign)
// that holds exactly two, i2 = -1 for every other plane. Pairing needs the line of each plane: its indices
// divided by their greatest common divisor, the sign of the first non-zero one made positive.
std::vector<std::array<int, 2>> rows_of(const PlaneSet& planes) {
  const int M = planes.size();
  std::vector<std::pair<std::array<int64_t, 3>, int>> lines(static_cast<size_t>(M));
  for (int i = 0; i < M; ++i) {
    const auto& n = planes.hkl(i);
    std::array<int64_t, 3> d = {n[0], n[1], n[2]};
    const int64_t g = std::gcd(std::gcd(d[0], d[1]), d[2]);
    const int64_t first = d[0] != 0 ? d[0] : (d[1] != 0 ? d[1] : d[2]);
    for (int64_t& x : d) x = (first < 0 ? -x : x) / (g == 0 ? 1 : g);
    lines[static_cast<size_t>(i)] = {d, i};
  }
  std::sort(lines.begin(), lines.end());
  std::vector<int> partner(static_cast<size_t>(M), -1);
  for (size_t r = 0; r < lines.size();) {
    size_t e = r + 1;
    while (e < lines.size() && lines[e].first == lines[r].first) ++e;
    if (e - r == 2) {
      partner[static_cast<size_t>(lines[r].second)] = lines[r + 1].second;
      partner[static_cast<size_t>(lines[r + 1].second)] = lines[r].second;
    }
    r = e;
  }
  std::vector<std::array<int, 2>> rows;
  for (int i = 0; i < M; ++i) {
    const int p = partner[static_cast<size_t>(i)];
    if (p < 0) rows.push_back({i, -1});
    else if (p > i) rows.push_back({i, p});
  }
  return rows;
}

}  // namespace

std::vector<long long> inside_test_counts(const PlaneSet& planes, unsigned threads) {
  const auto M = static_cast<size_t>(planes.size());
  // pairs of planes, a few nanoseconds each: threads only for thousands of planes
  const double pairs = static_cast<double>(M) * static_cast<double>(M) / 2;
  const std::vector<std::array<int, 2>> rows = rows_of(planes);
  std::vector<long long> calls(M, 0);
  // Rows in blocks, one table per block; each row writes its own entries of calls.
  constexpr size_t kRows = 32;
  parallel_for((rows.size() + kRows - 1) / kRows, threads_for_work(threads, pairs, 1 << 18), [&](size_t b) {
    ClassCounter classes;
    for (size_t r = b * kRows, e = std::min(rows.size(), r + kRows); r < e; ++r)
      calls_of_first_planes(planes, rows[r][0], rows[r][1], classes, calls.data());
    return 0;
  });
  return calls;
}

}  // namespace tavex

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

// The kept sides of the planes, one array per component (the near sets test every plane at every corner).
struct Sides {
  std::vector<double> ux, uy, uz, d;
  explicit Sides(const PlaneSet& planes) {
    const auto M = static_cast<size_t>(planes.size());
    ux.resize(M), uy.resize(M), uz.resize(M), d.resize(M);
    for (size_t l = 0; l < M; ++l) {
      const KeptSide s = kept_side(planes, static_cast<int>(l), 0.0);
      ux[l] = s.u[0], uy[l] = s.u[1], uz[l] = s.u[2], d[l] = s.d;
    }
  }
};

// The planes by the direction of their normals, for many planes: the cell of a cube's face (the normal's largest
// component and its sign) split 4 x 4 by the other two components over it, each cell with the box of its normals
// and its least d, so that a corner passes by a whole cell that keeps it far inside.
struct DirectionCells {
  static constexpr int kSplit = 4, kCells = 6 * kSplit * kSplit;
  std::vector<int> planes;                 // by cell, ascending within each
  std::vector<size_t> begin;               // cell c: planes[begin[c] .. begin[c + 1])
  std::vector<std::array<double, 7>> box;  // lo and hi of ux, uy, uz, and the least d
  explicit DirectionCells(const Sides& sides) {
    const size_t M = sides.d.size();
    std::vector<int> cell(M);
    std::vector<size_t> count(kCells + 1, 0);
    for (size_t l = 0; l < M; ++l) {
      const double u[3] = {sides.ux[l], sides.uy[l], sides.uz[l]};
      int a = 0;
      for (int c = 1; c < 3; ++c)
        if (std::fabs(u[c]) > std::fabs(u[a])) a = c;
      const double top = std::fabs(u[a]);
      int at = 0;
      for (int k = 1; k < 3; ++k) {  // the other two components over the largest, in [-1, 1]
        const double r = top > 0.0 ? u[(a + k) % 3] / top : 0.0;
        at = at * kSplit + std::clamp(static_cast<int>((r + 1.0) * 0.5 * kSplit), 0, kSplit - 1);
      }
      cell[l] = (2 * a + (u[a] < 0.0)) * kSplit * kSplit + at;
      ++count[static_cast<size_t>(cell[l]) + 1];
    }
    begin.assign(kCells + 1, 0);
    for (int c = 0; c < kCells; ++c) begin[c + 1] = begin[c] + count[c + 1];
    planes.resize(M);
    std::vector<size_t> next(begin.begin(), begin.end() - 1);
    const double inf = std::numeric_limits<double>::infinity();
    box.assign(kCells, {inf, inf, inf, -inf, -inf, -inf, inf});
    for (size_t l = 0; l < M; ++l) {
      const auto c = static_cast<size_t>(cell[l]);
      planes[next[c]++] = static_cast<int>(l);
      const double u[3] = {sides.ux[l], sides.uy[l], sides.uz[l]};
      for (int k = 0; k < 3; ++k) {
        box[c][k] = std::min(box[c][k], u[k]);
        box[c][3 + k] = std::max(box[c][3 + k], u[k]);
      }
      box[c][6] = std::min(box[c][6], sides.d[l]);
    }
  }
};

// The near sets of a run of corners, one after the other: corner c's planes are planes[ends[c - 1] .. ends[c]).
struct NearSets {
  std::vector<int> planes;
  std::vector<size_t> ends;
};

// Appends to `out` the planes (0-based) that pass within `near` of corner x or beyond it, ascending. `inside`:
// scratch, one value per plane (the distances first, in a loop without branches, then the labels).
void planes_near(const Sides& sides, const Vec3& x, double near, std::vector<double>& inside, std::vector<int>& out) {
  const size_t M = sides.d.size();
  inside.resize(M);
  for (size_t l = 0; l < M; ++l) inside[l] = sides.d[l] - (sides.ux[l] * x[0] + sides.uy[l] * x[1] + sides.uz[l] * x[2]);
  size_t n = out.size();
  out.resize(n + M);
  int* labels = out.data();
  for (size_t l = 0; l < M; ++l) {
    labels[n] = static_cast<int>(l);
    n += inside[l] <= near;
  }
  out.resize(n);
}

// planes_near by the cells: only the planes of the cells that may pass within `near` of x are tested, each as
// planes_near tests it, so the same planes, ascending. A cell is passed by when even the largest u . x over its
// box of normals leaves the corner more than `near` inside its least d, by a margin far above the rounding.
void planes_near(const Sides& sides, const DirectionCells& cells, const Vec3& x, double near, std::vector<int>& out) {
  const size_t n = out.size();
  const double margin = 1e-12 * (1.0 + near + std::fabs(x[0]) + std::fabs(x[1]) + std::fabs(x[2]));
  for (int c = 0; c < DirectionCells::kCells; ++c) {
    const size_t b = cells.begin[static_cast<size_t>(c)], e = cells.begin[static_cast<size_t>(c) + 1];
    if (b == e) continue;
    const std::array<double, 7>& box = cells.box[static_cast<size_t>(c)];
    double reach = 0.0;
    for (int k = 0; k < 3; ++k) reach += std::max(box[k] * x[k], box[3 + k] * x[k]);
    if (box[6] - reach - margin > near) continue;
    for (size_t i = b; i < e; ++i) {
      const auto l = static_cast<size_t>(cells.planes[i]);
      const double inside = sides.d[l] - (sides.ux[l] * x[0] + sides.uy[l] * x[1] + sides.uz[l] * x[2]);
      if (inside <= near) out.push_back(static_cast<int>(l));
    }
  }
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(n), out.end());
}

// Planes from which the near sets go by the cells of their directions.
constexpr int kCellsFrom = 256;

// Plane tests (a few nanoseconds each) per thread started, at least.
constexpr double kLeastTests = 1 << 18;

}  // namespace

InsideSearch inside_records(const PlaneSet& planes, unsigned threads, bool count_tests) {
  if (!output_sensitive_applies(planes)) return triple_search_records(planes, threads);
  InsideSearch s;
  if (count_tests) s.inside_calls = inside_test_counts(planes, threads);
  const int M = planes.size();
  const std::vector<Vec3> corners = relaxed_solid_vertices(planes);
  if (corners.empty()) return s;

  const CutScale scale = cut_scale(planes);
  const double near = tol::kSearchNearFactor * scale.relax;
  const Sides sides(planes);
  const std::optional<DirectionCells> cells =
      M >= kCellsFrom ? std::optional<DirectionCells>(std::in_place, sides) : std::nullopt;
  // The near sets in blocks of corners, one block per thread task.
  constexpr size_t kBlock = 64;
  const size_t C = corners.size();
  const auto blocks = parallel_for(
      (C + kBlock - 1) / kBlock, threads_for_work(threads, static_cast<double>(C) * M, kLeastTests), [&](size_t b) {
        NearSets n;
        std::vector<double> inside;
        const size_t e = std::min(C, (b + 1) * kBlock);
        n.ends.reserve(e - b * kBlock);
        n.planes.reserve(8 * (e - b * kBlock) + static_cast<size_t>(M));  // some planes at each corner
        for (size_t c = b * kBlock; c < e; ++c) {
          if (cells) planes_near(sides, *cells, corners[c], near, n.planes);
          else planes_near(sides, corners[c], near, inside, n.planes);
          n.ends.push_back(n.planes.size());
        }
        return n;
      });
  // corner c's near set: near_planes[near_begin[c] .. near_begin[c + 1])
  std::vector<int> near_planes;
  std::vector<size_t> near_begin{0};
  near_begin.reserve(C + 1);
  size_t labels = 0, triple_count = 0;
  for (const NearSets& n : blocks) labels += n.planes.size();
  near_planes.reserve(labels);
  for (const NearSets& n : blocks) {
    const size_t base = near_planes.size();
    near_planes.insert(near_planes.end(), n.planes.begin(), n.planes.end());
    for (size_t e : n.ends) near_begin.push_back(base + e);
  }

  for (size_t c = 0; c < C; ++c) {
    const size_t k = near_begin[c + 1] - near_begin[c];
    if (k >= 3) triple_count += k * (k - 1) * (k - 2) / 6;
  }
  std::vector<Triple> triples;
  triples.reserve(triple_count);
  for (size_t c = 0; c < C; ++c) {
    const int* K = near_planes.data() + near_begin[c];
    const size_t k = near_begin[c + 1] - near_begin[c];
    for (size_t a = 0; a < k; ++a)
      for (size_t b = a + 1; b < k; ++b)
        for (size_t d = b + 1; d < k; ++d) triples.push_back({K[a], K[b], K[d], static_cast<unsigned>(c)});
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
      for (size_t n = near_begin[q.corner]; n < near_begin[q.corner + 1]; ++n)
        in = in && !planes.test(near_planes[n]).rejects(p);
    } else {
      size_t hint = 0;
      in = planes.inside(p, hint);
    }
    if (!in) return std::nullopt;
    return VertexRecord{{p[0], p[1], p[2]}, {q.i, q.j, q.k}};
  };
  const unsigned verdict_threads = threads_for_work(threads, static_cast<double>(triples.size()) * M, kLeastTests);
  const auto verdicts = parallel_for(triples.size(), verdict_threads, verdict, 256);
  s.records.reserve(verdicts.size());
  for (const auto& r : verdicts)
    if (r) s.records.push_back(*r);
  return s;
}

}  // namespace tavex
