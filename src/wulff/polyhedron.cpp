// The vertices of the solid from the inside points, its edges and the facet of every plane.
#include "tavex/polyhedron.hpp"

#include <algorithm>
#include <charconv>
#include <span>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tavex {

namespace {

// Lists of indices for the keys 0 .. n-1 in one array, filled in two passes over the same pairs (counted, then
// placed in their order): one array for all of them.
class Lists {
 public:
  // pairs(add) calls add(key, value) for every pair, the same pairs in the same order each time.
  template <class Pairs>
  void build(size_t n, Pairs&& pairs) {
    // list k ends up at [start_[k], start_[k + 1]); start_[k + 1] is list k's cursor while placing
    start_.assign(n + 2, 0);
    pairs([&](size_t key, int) { ++start_[key + 2]; });
    for (size_t k = 0; k + 1 < start_.size(); ++k) start_[k + 1] += start_[k];
    values_.resize(start_[n + 1]);
    pairs([&](size_t key, int v) { values_[start_[key + 1]++] = v; });
  }
  std::span<const int> operator[](size_t k) const { return {values_.data() + start_[k], start_[k + 1] - start_[k]}; }
  size_t capacity() const { return start_.capacity() + values_.capacity(); }

 private:
  std::vector<size_t> start_;
  std::vector<int> values_;
};

// The work arrays of build_polyhedron, kept per thread between calls: a small solid needs dozens of them.
struct Scratch {
  Lists on_plane, of, edges_at, from;
  std::vector<char> merged, marks;
  std::vector<double> xs;
  std::vector<int> stamp, indices, later, common, counted_for, shared, next_on;
  std::vector<uint32_t> near;
  std::vector<std::pair<double, uint32_t>> by_x;  // the records' x coordinates and numbers, ascending
  // Gives back the memory of a large solid.
  void trim() {
    const size_t held = on_plane.capacity() + of.capacity() + edges_at.capacity() + from.capacity() +
                        merged.capacity() + xs.capacity() + stamp.capacity() + counted_for.capacity() +
                        by_x.capacity();
    if (held > (size_t{1} << 18)) *this = Scratch();
  }
};

// The planes through the vertex being built, in the order first met; grows as needed. Membership is a stamp per
// plane, so a vertex where hundreds of planes meet costs no more per plane than one with three.
class PlaneList {
 public:
  PlaneList(const Planes& planes, Scratch& t) : planes_(planes), indices_(t.indices), stamp_(t.stamp) {
    stamp_.assign(planes.planes.size(), 0);
  }
  void start(int vertex) {
    indices_.clear();
    vertex_ = vertex;
  }
  void add(int q) {
    if (planes_.planes[static_cast<size_t>(q)].is_copy || stamp_[static_cast<size_t>(q)] == vertex_) return;
    stamp_[static_cast<size_t>(q)] = vertex_;
    indices_.push_back(q);
  }
  const std::vector<int>& indices() const { return indices_; }

 private:
  const Planes& planes_;
  std::vector<int>& indices_;
  std::vector<int>& stamp_;
  int vertex_ = 0;
};

// Marks every later unmerged record closer than the merge distance to the vertex (record r) as merged, adding its
// planes. Compared with record r only, so grouping is not transitive. xs: the records' x coordinates.
// by_x: the records by x when there are many and every x is finite (else empty).
void merge_into(const std::vector<VertexRecord>& recs, const std::vector<double>& xs,
                const std::vector<std::pair<double, uint32_t>>& by_x, std::vector<char>& merged, size_t r,
                PlaneList& planes, const Tolerances& tol, std::vector<uint32_t>& near) {
  const Vec3& vertex = recs[r].x;
  const double x0 = vertex[0], apart = tol.surely_apart_x;
  const size_t R = recs.size();
  // First the later records near along x (few are), then those in order.
  near.resize(R);
  size_t n = 0;
  if (!by_x.empty()) {
    // |x0 - x| <= apart holds on one run of the records by x (x0 - x rounds monotonically in x)
    auto lo = std::partition_point(by_x.begin(), by_x.end(), [&](const auto& e) { return x0 - e.first > apart; });
    for (; lo != by_x.end() && !(lo->first - x0 > apart); ++lo)
      if (lo->second > r) near[n++] = lo->second;
    std::sort(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(n));
  } else {
    for (size_t s = r + 1; s < R; ++s) {
      near[n] = static_cast<uint32_t>(s);
      n += !(std::fabs(x0 - xs[s]) > apart);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const size_t s = near[i];
    if (merged[s] || !(distance(vertex, recs[s].x) < tol.vertex_merge)) continue;
    for (int q : recs[s].planes) planes.add(q);
    merged[s] = 1;
  }
}

void merge_vertices(const Planes& planes, const std::vector<VertexRecord>& records, Polyhedron& p, Scratch& t) {
  std::vector<char>& merged = t.merged;
  merged.assign(records.size(), 0);
  std::vector<double>& xs = t.xs;
  xs.resize(records.size());
  for (size_t r = 0; r < records.size(); ++r) xs[r] = records[r].x[0];
  std::vector<std::pair<double, uint32_t>>& by_x = t.by_x;
  by_x.clear();
  // a few records: one pass over the later ones each, without branches, costs less than the sort
  bool numbers = records.size() >= 128;
  for (size_t r = 0; r < records.size(); ++r) {
    numbers = numbers && std::isfinite(xs[r]);
    by_x.push_back({xs[r], static_cast<uint32_t>(r)});
  }
  if (numbers) std::sort(by_x.begin(), by_x.end());
  else by_x.clear();
  p.vertices.reserve(records.size());
  p.printed_vertices.reserve(records.size());
  p.vertex_planes.reserve(records.size(), 3 * records.size());
  PlaneList list(planes, t);
  int count = 0;
  for (size_t r = 0; r < records.size(); ++r) {
    if (merged[r]) continue;
    list.start(++count);
    for (int q : records[r].planes) list.add(q);
    merge_into(records, xs, by_x, merged, r, list, planes.tol, t.near);
    const Vec3& x = records[r].x;  // the first record of a group gives the coordinates
    p.vertices.push_back(x);
    p.printed_vertices.push_back({printed_value(x[0], kVertexDecimals), printed_value(x[1], kVertexDecimals),
                                  printed_value(x[2], kVertexDecimals)});
    p.vertex_planes.push_back(list.indices());
  }
}

// Every pair of vertices (p1 < p2) sharing at least two planes, with the planes they share. Only vertices that
// share a plane can share two: each vertex is paired with the later vertices of its planes, in label order,
// instead of with every later vertex.
void find_edges(Polyhedron& p, Scratch& t) {
  const int V = static_cast<int>(p.vertices.size());
  int labels = 0;
  for (const std::span<const int> q : p.vertex_planes)
    for (int s : q) labels = std::max(labels, s + 1);
  Lists& on_plane = t.on_plane;
  on_plane.build(static_cast<size_t>(labels), [&](auto add) {
    for (int v = 0; v < V; ++v)
      for (int s : p.vertex_planes[static_cast<size_t>(v)]) add(static_cast<size_t>(s), v);
  });
  p.edges.reserve(2 * static_cast<size_t>(V));
  p.edge_planes.reserve(2 * static_cast<size_t>(V), 4 * static_cast<size_t>(V));
  // Per later vertex, the planes of v1 it lies on, counted: a pair sharing fewer than two is no edge. v1 is the
  // next vertex of each of its planes' lists (ascending, and v1 grows): the later ones follow it there.
  std::vector<int>& later = t.later;
  std::vector<int>& common = t.common;
  std::vector<int>& counted_for = t.counted_for;
  std::vector<int>& shared = t.shared;
  std::vector<int>& next_on = t.next_on;
  counted_for.assign(static_cast<size_t>(V), -1);
  shared.assign(static_cast<size_t>(V), 0);
  next_on.assign(static_cast<size_t>(labels), 0);
  for (int v1 = 0; v1 < V; ++v1) {
    const std::span<const int> row1 = p.vertex_planes[static_cast<size_t>(v1)];
    later.clear();
    for (int s : row1) {
      const std::span<const int> on = on_plane[static_cast<size_t>(s)];
      for (size_t i = static_cast<size_t>(++next_on[static_cast<size_t>(s)]); i < on.size(); ++i) {
        const auto v2 = static_cast<size_t>(on[i]);
        if (counted_for[v2] != v1) {
          counted_for[v2] = v1;
          shared[v2] = 0;
        }
        if (++shared[v2] == 2) later.push_back(on[i]);
      }
    }
    // a few: by insertion
    for (size_t i = 1; i < later.size(); ++i)
      for (size_t j = i; j > 0 && later[j - 1] > later[j]; --j) std::swap(later[j - 1], later[j]);
    for (int v2 : later) {
      const std::span<const int> row2 = p.vertex_planes[static_cast<size_t>(v2)];
      common.clear();
      for (int q1 : row1)
        for (int q2 : row2)
          if (q2 == q1) common.push_back(q1 + 1);
      p.edges.push_back({v1, v2});
      p.edge_planes.push_back(common);
    }
  }
}

// The order of std::array<int, 2>, compared directly (its three-way comparison costs more than the search).
bool pair_less(const std::array<int, 2>& a, const std::array<int, 2>& b) {
  return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]);
}

// The first edge in edge order that leads from `from` to a vertex on the plane, other than straight back to
// `back` (0: no back-step check); 0 when none does. Vertices are 1-based labels; `at` lists the edges at `from`.
int next_vertex(const std::vector<std::array<int, 2>>& ends, std::span<const int> at,
                const std::vector<char>& on_plane, int from, int back) {
  for (int edge : at) {
    const std::array<int, 2>& e = ends[static_cast<size_t>(edge)];
    const int e1 = e[0] + 1;
    const int e2 = e[1] + 1;
    if (e1 == from) {
      if (back != 0 && e2 == back) continue;  // the whole edge is abandoned
      if (on_plane[static_cast<size_t>(e2)]) return e2;
    }
    if (e2 == from) {
      if (back != 0 && e1 == back) continue;
      if (on_plane[static_cast<size_t>(e1)]) return e1;
    }
  }
  return 0;
}

// Orders the plane's vertices (1-based labels, ascending) by walking along the edges from the lowest one into
// slots (see Facet::walk); returns the vertices placed.
int walk_polygon(std::span<const int> in_facet, const std::vector<std::array<int, 2>>& ends, const Lists& edges_at,
                 const std::vector<char>& on_plane, std::vector<int>& slots) {
  const int nv = static_cast<int>(in_facet.size());
  slots.assign(static_cast<size_t>(nv) + 1, 0);
  slots[0] = in_facet[0];
  int found = 1;
  for (int ii = 2; ii <= nv; ++ii) {
    const int from = slots[static_cast<size_t>(ii - 2)];
    const int back = ii >= 3 ? slots[static_cast<size_t>(ii - 3)] : 0;
    const int next = next_vertex(ends, edges_at[static_cast<size_t>(from)], on_plane, from, back);
    if (next != 0) {
      slots[static_cast<size_t>(ii - 1)] = next;
      ++found;
    }
  }
  slots[static_cast<size_t>(found)] = slots[0];
  return found;
}

// Twice the signed area of the polygon around `normal` (a fan from its first vertex).
double signed_area2(const std::vector<int>& polygon, const std::vector<Vec3>& v, const Vec3& normal) {
  const Vec3& o = v[static_cast<size_t>(polygon[0])];
  double s = 0.0;
  for (size_t i = 1; i + 1 < polygon.size(); ++i)
    s += dot(cross(sub(v[static_cast<size_t>(polygon[i])], o), sub(v[static_cast<size_t>(polygon[i + 1])], o)), normal);
  return s;
}

// The vertices ordered by angle about their mean in a right-handed frame (e1, e2, normal): counter-clockwise seen
// from where the normal points, for a convex polygon.
std::vector<int> by_angle(const std::vector<int>& on, const std::vector<Vec3>& v, const Vec3& normal) {
  Vec3 c{0.0, 0.0, 0.0};
  for (int k : on) c = add(c, v[static_cast<size_t>(k)]);
  c = scale(c, 1.0 / static_cast<double>(on.size()));
  Vec3 e1 = sub(v[static_cast<size_t>(on[0])], c);
  e1 = sub(e1, scale(normal, dot(e1, normal)));
  e1 = scale(e1, 1.0 / norm(e1));
  const Vec3 e2 = cross(normal, e1);
  std::vector<std::pair<double, int>> around;
  for (int k : on) {
    const Vec3 d = sub(v[static_cast<size_t>(k)], c);
    around.emplace_back(std::atan2(dot(d, e2), dot(d, e1)), k);
  }
  std::sort(around.begin(), around.end());
  std::vector<int> polygon;
  for (const auto& [angle, k] : around) polygon.push_back(k);
  return polygon;
}

// At least three of the vertices lie further apart than the merge distance.
bool three_distinct(const std::vector<int>& on, const std::vector<Vec3>& v, double merge) {
  int kept[2];
  int n = 0;
  for (int k : on) {
    bool near = false;
    for (int i = 0; i < n; ++i)
      near = near || distance(v[static_cast<size_t>(k)], v[static_cast<size_t>(kept[i])]) < merge;
    if (near) continue;
    if (n == 2) return true;
    kept[n++] = k;
  }
  return false;
}

void build_facets(const Planes& planes, Polyhedron& p, Scratch& t) {
  const size_t M = planes.planes.size();
  const int V = static_cast<int>(p.vertices.size());
  // The vertices on each plane, ascending (1-based labels); the edges at each vertex label, in edge order.
  Lists& of = t.of;
  Lists& edges_at = t.edges_at;
  of.build(M, [&](auto add) {
    for (size_t k = 0; k < p.vertex_planes.size(); ++k)
      for (int s : p.vertex_planes[k])
        if (s >= 0 && static_cast<size_t>(s) < M) add(static_cast<size_t>(s), static_cast<int>(k) + 1);
  });
  edges_at.build(static_cast<size_t>(V) + 1, [&](auto add) {
    for (size_t e = 0; e < p.edges.size(); ++e) {
      const int a = p.edges[e][0] + 1, b = p.edges[e][1] + 1;
      add(static_cast<size_t>(a), static_cast<int>(e));
      if (b != a) add(static_cast<size_t>(b), static_cast<int>(e));
    }
  });
  // The edges are sorted (first < second, ascending).
  auto is_edge = [&](int a, int b) {
    const std::array<int, 2> key{std::min(a, b) - 1, std::max(a, b) - 1};
    return std::binary_search(p.edges.begin(), p.edges.end(), key, pair_less);
  };
  std::vector<char>& on_plane = t.marks;
  on_plane.assign(static_cast<size_t>(V) + 1, 0);
  p.facets.clear();
  p.facets.resize(M);
  p.facet_count = 0;
  for (size_t q = 0; q < M; ++q) {
    const std::span<const int> in_facet = of[q];
    if (in_facet.empty()) continue;
    Facet& f = p.facets[q];
    f.vertices.reserve(in_facet.size());
    for (int k : in_facet) f.vertices.push_back(k - 1);
    for (int k : in_facet) on_plane[static_cast<size_t>(k)] = 1;
    f.walk_found = walk_polygon(in_facet, p.edges, edges_at, on_plane, f.walk);
    for (int k : in_facet) on_plane[static_cast<size_t>(k)] = 0;

    const std::vector<int>& on = f.vertices;
    if (!three_distinct(on, p.vertices, planes.tol.vertex_merge)) continue;
    const Vec3 normal = outward_normal(planes.planes[q]);
    const int nv = static_cast<int>(in_facet.size());
    // The walk closes over every vertex when it placed each once and its last vertex has an edge to its first.
    bool closes = f.walk_found == nv && is_edge(f.walk[static_cast<size_t>(nv) - 1], f.walk[0]);
    for (int k = 0; k < f.walk_found && closes; ++k) {
      char& seen = on_plane[static_cast<size_t>(f.walk[static_cast<size_t>(k)])];
      closes = seen == 0;
      seen = 1;
    }
    for (int k = 0; k < f.walk_found; ++k) on_plane[static_cast<size_t>(f.walk[static_cast<size_t>(k)])] = 0;
    if (closes) {
      f.polygon.assign(f.walk.begin(), f.walk.begin() + nv);
      for (int& k : f.polygon) k -= 1;
      if (signed_area2(f.polygon, p.vertices, normal) < 0.0) std::reverse(f.polygon.begin() + 1, f.polygon.end());
    } else {
      f.polygon = by_angle(on, p.vertices, normal);
    }
    ++p.facet_count;
  }
}

// This thread's work arrays. Out of line: inlined, the thread's object is looked up again at every use, a call
// each time in a shared library.
[[gnu::noinline]] Scratch& thread_scratch() {
  thread_local Scratch t;
  return t;
}

bool is_closed(const Polyhedron& p, Scratch& t) {
  const size_t V = p.vertices.size();
  // The polygon sides a -> b, listed at a.
  Lists& from = t.from;
  size_t sides = 0;
  from.build(V, [&](auto add) {
    for (const Facet& f : p.facets) {
      const size_t n = f.polygon.size();
      for (size_t i = 0; i < n; ++i) add(static_cast<size_t>(f.polygon[i]), f.polygon[(i + 1) % n]);
    }
  });
  // A side run along twice the same way, or once without its way back, leaves the surface open; so does a vertex
  // on no facet.
  for (size_t a = 0; a < V; ++a) {
    const std::span<const int> to = from[a];
    if (to.empty()) return false;
    sides += to.size();
    for (size_t i = 0; i < to.size(); ++i) {
      if (std::find(to.begin() + static_cast<std::ptrdiff_t>(i) + 1, to.end(), to[i]) != to.end()) return false;
      const std::span<const int> back = from[static_cast<size_t>(to[i])];
      if (std::find(back.begin(), back.end(), static_cast<int>(a)) == back.end()) return false;
    }
  }
  const long long E = static_cast<long long>(p.edges.size());
  return sides == 2 * p.edges.size() && p.facet_count - E + static_cast<long long>(V) == 2;
}

}  // namespace

bool is_closed(const Polyhedron& p) { return is_closed(p, thread_scratch()); }

double printed_value(double x, int decimals) {
  if (!std::isfinite(x)) return x;
  // The fast way, where it is exact: with x 10^d well inside the doubles' integers and not within a few ulps of a
  // half, its rounding is that of the exact product, and N / 10^d (both exact) divides correctly rounded to the
  // double nearest the decimal, which is what reading the text back gives.
  static constexpr double kPowers[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  if (decimals >= 0 && decimals <= 8) {
    const double p = kPowers[decimals];
    const double q = x * p;
    if (std::fabs(q) < 0x1p52) {
      const double n = std::nearbyint(q);
      const double off = std::fabs(std::fabs(q - std::trunc(q)) - 0.5);
      const double aq = std::fabs(q);  // finite here
      if (off > 8.0 * 0x1p-52 * (aq > 1.0 ? aq : 1.0)) return n / p;
    }
  }
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) throw std::invalid_argument("printed_value: too many decimals");
  double v = 0.0;
  std::from_chars(buf, r.ptr, v, std::chars_format::general);
  return v;
}

Polyhedron build_polyhedron(const Planes& planes, const std::vector<VertexRecord>& records) {
  Scratch& t = thread_scratch();
  Polyhedron p;
  merge_vertices(planes, records, p, t);
  find_edges(p, t);
  build_facets(planes, p, t);
  p.closed = is_closed(p, t);
  t.trim();
  return p;
}

}  // namespace tavex
