#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "wulff/search_parts.hpp"

namespace tavex {

namespace {

// A growing array of plain values that leaves new slots uninitialised: the cut appends to its arrays in its
// innermost loops.
template <class T>
class Buffer {
 public:
  size_t size() const { return size_; }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  void clear() { size_ = 0; }
  void resize(size_t n) {  // new slots uninitialised
    if (n > capacity_) reallocate(std::max(n, 2 * capacity_));
    size_ = n;
  }
  void push_back(const T& v) {
    if (size_ == capacity_) reallocate(std::max<size_t>(64, 2 * capacity_));
    data_[size_++] = v;
  }
  size_t capacity() const { return capacity_; }

 private:
  void reallocate(size_t n) {
    std::unique_ptr<T[]> d(new T[n]);
    if (size_ > 0) std::memcpy(d.get(), data_.get(), size_ * sizeof(T));
    data_ = std::move(d);
    capacity_ = n;
  }
  std::unique_ptr<T[]> data_;
  size_t size_ = 0, capacity_ = 0;
};

// One corner of the solid, with what the current cut knows of it.
struct Corner {
  Vec3 x;
  double dist;      // the distance beyond the cutting plane ...
  uint32_t seen;    // ... when this is the cut's number
  uint32_t capped;  // the last cut whose cap listed the corner
};

// A corner number with a sort key.
struct Keyed {
  double key;
  uint32_t corner;
  bool operator<(const Keyed& o) const { return key < o.key || (key == o.key && corner < o.corner); }
};

// A face: the cyclic list index[begin, begin + count) of corner numbers, and a box holding them.
struct Face {
  uint32_t begin, count;
  Vec3 centre, half;
  double reach2;  // the largest |x|^2 of its corners
};

// The corner made where an edge crosses the cutting plane, by the edge's two corners, for one cut at a time: open
// addressing, a slot counting only when it carries the current cut's stamp, so the table is not cleared between
// cuts.
class CrossingTable {
 public:
  // Starts a cut with room for at most n crossing edges.
  void start(size_t n) {
    size_t cap = 16;
    while (cap < 2 * n) cap *= 2;
    if (cap > slots_.size() || stamp_ == UINT32_MAX) {
      slots_.assign(std::max(cap, slots_.size()), Slot{});
      stamp_ = 0;
    }
    mask_ = cap - 1;
    ++stamp_;
  }
  // The slot of the edge {a, b}: its corner, or kNone when the cut has not made it yet (the caller sets it).
  uint32_t& corner_of(uint32_t a, uint32_t b) {
    const uint64_t key = a < b ? (uint64_t{a} << 32 | b) : (uint64_t{b} << 32 | a);
    uint64_t h = key * 0x9E3779B97F4A7C15ull;
    h ^= h >> 31;
    for (size_t s = h & mask_;; s = (s + 1) & mask_) {
      Slot& e = slots_[s];
      if (e.stamp != stamp_) {
        e = {key, stamp_, kNone};
        return e.corner;
      }
      if (e.key == key) return e.corner;
    }
  }
  static constexpr uint32_t kNone = UINT32_MAX;

 private:
  struct Slot {
    uint64_t key = 0;
    uint32_t stamp = 0;
    uint32_t corner = 0;
  };
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  uint32_t stamp_ = 0;
};

// The solid being cut: its corners in one array, each face a cyclic list of corner numbers (a range of one index
// array) with a bounding box, so that a cut passes every face it cannot reach by one comparison. Faces share their
// corners: a corner's distance to the cutting plane is computed once per cut, and the corner where an edge crosses
// the plane is made once, for both faces of the edge. A face that a cut changes gets a new range at the end; the
// index array is compacted when more of it is dead than alive. Corners are never removed: the live ones are those
// of the faces.
class Solid {
 public:
  // The box |x_a| <= L as six faces; `room` is added to the reach of every face's box, for the rounding of the
  // distances it is compared with (coordinates up to L).
  void start(double L, double room) {
    corners_.clear();
    index_.clear();
    faces_.clear();
    live_ = 0;
    cut_ = 0;
    room_ = room;
    reach2_ = 3.0 * L * L;
    // corner 4 i + 2 j + k at ((2 i - 1) L, (2 j - 1) L, (2 k - 1) L), shared by its three faces
    for (int i = 0; i < 8; ++i) add_corner({(i & 4 ? 1.0 : -1.0) * L, (i & 2 ? 1.0 : -1.0) * L, (i & 1 ? 1.0 : -1.0) * L});
    for (int a = 0; a < 3; ++a) {
      const int b = (a + 1) % 3, c = (a + 2) % 3;
      for (int s : {0, 1}) {
        const size_t begin = index_.size();
        for (auto [p, q] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}})
          index_.push_back(static_cast<uint32_t>((s << (2 - a)) | (p << (2 - b)) | (q << (2 - c))));
        add_face(begin);
      }
    }
  }
  bool empty() const { return faces_.size() == 0; }

  // Cuts the solid by u . x <= d (or leaves it as it is when nothing lies beyond the plane). Corners within eps of
  // the plane count as on it. Only the faces whose box reaches the plane are looked at.
  void cut(const KeptSide& cut, double eps) {
    ++cut_;
    // Most planes pass the solid by: its corners lie within the ball of radius sqrt(reach2_) (as of the last
    // cut looked at; the solid only shrinks).
    if (std::sqrt(reach2_) + room_ - cut.d < -eps) return;
    if (!find_touched(cut, eps)) return;
    cap_.clear();
    bool dropped = false;
    for (const auto& [f, over] : touched_) {
      Face& face = faces_[f];
      const uint32_t n = face.count;
      if (!over) {  // untouched: kept as it is, its corners on the plane join the cap
        for (uint32_t k = face.begin; k < face.begin + n; ++k)
          if (corners_[index_[k]].dist >= -eps) to_cap(index_[k]);
        continue;
      }
      live_ -= n;
      // The new corner list at the end: the kept corners in order and, on each side that crosses the plane, the
      // crossing corner (at most one per side).
      const size_t begin = index_.size();
      index_.resize(begin + 2 * size_t{n});
      const uint32_t* ids = index_.data() + face.begin;
      uint32_t* out = index_.data() + begin;
      uint32_t m = 0;
      uint32_t a = ids[0];
      double sa = corners_[a].dist;
      for (uint32_t k = 0; k < n; ++k) {
        const uint32_t b = ids[k + 1 < n ? k + 1 : 0];
        const double sb = corners_[b].dist;
        if (sa <= eps) {
          out[m++] = a;
          if (sa >= -eps) to_cap(a);
        }
        if ((sa < -eps && sb > eps) || (sa > eps && sb < -eps)) {
          const uint32_t x = crossing(a, b);
          out[m++] = x;
          to_cap(x);
        }
        a = b;
        sa = sb;
      }
      index_.resize(begin + m);
      if (m < 3) {
        index_.resize(begin);
        face.count = 0;
        dropped = true;
        continue;
      }
      face.begin = static_cast<uint32_t>(begin);
      face.count = m;
      bound(face);
    }
    if (dropped) {
      size_t kept = 0;
      for (size_t f = 0; f < faces_.size(); ++f)
        if (faces_[f].count != 0) faces_[kept++] = faces_[f];
      faces_.resize(kept);
    }
    cap_face(cut.u, eps);
    compact();
  }

  // The corners of the faces, each once.
  std::vector<Vec3> corners() {
    ++cut_;  // marks the corners listed
    std::vector<Vec3> out;
    out.reserve(live_);
    for (size_t f = 0; f < faces_.size(); ++f)
      for (uint32_t k = faces_[f].begin; k < faces_[f].begin + faces_[f].count; ++k) {
        Corner& c = corners_[index_[k]];
        if (c.seen == cut_) continue;
        c.seen = cut_;
        out.push_back(c.x);
      }
    return out;
  }

  // Gives back the memory of a large solid (a thread keeps its solid between calls).
  void trim() {
    if (corners_.capacity() + index_.capacity() > (size_t{1} << 17)) *this = Solid();
  }

 private:
  uint32_t add_corner(const Vec3& x) {
    corners_.push_back({x, 0.0, 0, 0});
    return static_cast<uint32_t>(corners_.size() - 1);
  }

  // Lists in touched_ the faces whose box reaches within eps of the plane, each with whether a corner of it lies
  // beyond by more than eps, their corners' distances set; whether any does.
  bool find_touched(const KeptSide& cut, double eps) {
    touched_.clear();
    bool beyond = false;
    size_t touched_corners = 0;
    const Vec3 abs_u{std::fabs(cut.u[0]), std::fabs(cut.u[1]), std::fabs(cut.u[2])};
    const uint32_t* index = index_.data();
    Corner* corners = corners_.data();
    const Face* faces = faces_.data();
    const size_t F = faces_.size();
    const double limit = cut.d - room_ - eps;
    double reach2 = 0.0;
    for (size_t f = 0; f < F; ++f) {
      const Face& face = faces[f];
      reach2 = face.reach2 > reach2 ? face.reach2 : reach2;
      // every corner inside by more than eps: untouched and off the plane
      if (dot(cut.u, face.centre) + dot(abs_u, face.half) < limit) continue;
      bool over = false;
      for (uint32_t k = face.begin; k < face.begin + face.count; ++k) {
        Corner& c = corners[index[k]];
        if (c.seen != cut_) {
          c.seen = cut_;
          c.dist = dot(cut.u, c.x) - cut.d;
        }
        over = over || c.dist > eps;
      }
      touched_.push_back({static_cast<uint32_t>(f), over});
      touched_corners += face.count;
      beyond = beyond || over;
    }
    reach2_ = reach2;  // holds for the solid after this cut too
    if (beyond) crossings_.start(touched_corners);
    return beyond;
  }

  // The corner where edge {a, b} crosses the plane, made from the kept end (dist < 0) once for both faces.
  uint32_t crossing(uint32_t a, uint32_t b) {
    uint32_t& slot = crossings_.corner_of(a, b);  // stays valid: the table does not change below
    if (slot != CrossingTable::kNone) return slot;
    const bool a_kept = corners_[a].dist < 0;
    const Corner& p = corners_[a_kept ? a : b];
    const Corner& q = corners_[a_kept ? b : a];
    const double t = p.dist / (p.dist - q.dist);
    Vec3 x;
    for (int c = 0; c < 3; ++c) x[c] = p.x[c] + (q.x[c] - p.x[c]) * t;
    slot = add_corner(x);  // p and q are not used after this: the array may move
    Corner& v = corners_[slot];
    v.seen = cut_;  // on the plane
    return slot;
  }

  // Lists corner v in this cut's cap, once.
  void to_cap(uint32_t v) {
    Corner& c = corners_[v];
    if (c.capped == cut_) return;
    c.capped = cut_;
    cap_.push_back(v);
  }

  // Sets the face's box from its corners and counts them as live.
  void bound(Face& f) {
    const uint32_t* ids = index_.data() + f.begin;
    Vec3 lo = corners_[ids[0]].x, hi = lo;
    double reach2 = dot(lo, lo);
    for (uint32_t k = 1; k < f.count; ++k) {
      const Vec3& p = corners_[ids[k]].x;
      const double r2 = dot(p, p);
      reach2 = r2 > reach2 ? r2 : reach2;
      for (int c = 0; c < 3; ++c) {
        lo[c] = p[c] < lo[c] ? p[c] : lo[c];
        hi[c] = p[c] > hi[c] ? p[c] : hi[c];
      }
    }
    for (int c = 0; c < 3; ++c) {
      f.centre[c] = 0.5 * (lo[c] + hi[c]);
      f.half[c] = 0.5 * (hi[c] - lo[c]);
    }
    f.reach2 = reach2;
    live_ += f.count;
  }

  // Adds the corners index_[begin ..] as a face (none when fewer than three).
  void add_face(size_t begin) {
    const size_t n = index_.size() - begin;
    if (n < 3) {
      index_.resize(begin);
      return;
    }
    Face f{static_cast<uint32_t>(begin), static_cast<uint32_t>(n), {}, {}, 0.0};
    bound(f);
    faces_.push_back(f);
  }

  // The corners of the cap, in order around their centre, near coincident corners once, as a new face (none when
  // fewer than three).
  void cap_face(const Vec3& u, double eps) {
    // In order of x, a corner within eps of a kept one (on every axis) is left out.
    around_.clear();
    for (size_t i = 0; i < cap_.size(); ++i) around_.push_back({corners_[cap_[i]].x[0], cap_[i]});
    std::sort(around_.data(), around_.data() + around_.size());
    size_t kept = 0;
    for (size_t i = 0; i < around_.size(); ++i) {
      const uint32_t v = around_[i].corner;
      const Vec3& p = corners_[v].x;
      bool seen = false;
      for (size_t j = kept; j-- > 0 && !seen;) {
        const Vec3& q = corners_[cap_[j]].x;
        if (p[0] - q[0] > eps) break;
        seen = std::fabs(p[1] - q[1]) <= eps && std::fabs(p[2] - q[2]) <= eps;
      }
      if (!seen) cap_[kept++] = v;
    }
    cap_.resize(kept);
    if (kept < 3) return;
    // two directions across u
    const int a = std::fabs(u[0]) < 0.6 ? 0 : (std::fabs(u[1]) < 0.6 ? 1 : 2);
    Vec3 e{};
    e[a] = 1.0;
    Vec3 s1 = cross(u, e);
    const double l1 = norm(s1);
    for (double& x : s1) x /= l1;
    const Vec3 s2 = cross(u, s1);
    Vec3 centre{0.0, 0.0, 0.0};
    for (size_t i = 0; i < kept; ++i) centre = add(centre, corners_[cap_[i]].x);
    centre = scale(centre, 1.0 / static_cast<double>(kept));
    // The angle about the centre as a key in [0, 4) that grows with it (the side of a diamond it points to): no
    // atan2.
    around_.clear();
    for (size_t i = 0; i < kept; ++i) {
      const Vec3 r = sub(corners_[cap_[i]].x, centre);
      const double x = dot(r, s1), y = dot(r, s2);
      const double ax = std::fabs(x), ay = std::fabs(y), s = ax + ay;
      double key = 0.0;
      if (s > 0.0) key = y >= 0.0 ? (x >= 0.0 ? ay / s : 1.0 + ax / s) : (x < 0.0 ? 2.0 + ay / s : 3.0 + ax / s);
      around_.push_back({key, cap_[i]});
    }
    std::sort(around_.data(), around_.data() + around_.size());
    const size_t begin = index_.size();
    index_.resize(begin + kept);
    for (size_t i = 0; i < kept; ++i) index_[begin + i] = around_[i].corner;
    add_face(begin);
  }

  void compact() {
    if (index_.size() <= 2 * live_ + 64) return;
    packed_.clear();
    for (size_t f = 0; f < faces_.size(); ++f) {
      Face& face = faces_[f];
      const size_t b = packed_.size();
      packed_.resize(b + face.count);
      std::memcpy(packed_.data() + b, index_.data() + face.begin, face.count * sizeof(uint32_t));
      face.begin = static_cast<uint32_t>(b);
    }
    std::swap(index_, packed_);
  }

  Buffer<Corner> corners_;
  Buffer<uint32_t> index_, packed_;
  Buffer<Face> faces_;
  std::vector<std::pair<uint32_t, bool>> touched_;  // the faces a cut reaches, and whether it passes a corner
  Buffer<uint32_t> cap_;
  Buffer<Keyed> around_;
  CrossingTable crossings_;
  size_t live_ = 0;
  uint32_t cut_ = 0;
  double room_ = 0.0;
  double reach2_ = 0.0;  // at least the largest |x|^2 of the live corners
};

// This thread's solid. Out of line: inlined, the compiler looks the thread's object up again at every use, and
// in a shared library (the Python module) each lookup is a call.
[[gnu::noinline]] Solid& thread_solid() {
  thread_local Solid solid;
  return solid;
}

}  // namespace

std::vector<Vec3> relaxed_solid_vertices(const PlaneSet& planes) {
  const int M = planes.size();
  const CutScale scale = cut_scale(planes);
  // One solid per thread, kept between calls: its arrays are allocated once.
  Solid& solid = thread_solid();
  // The distances to a plane are dot products of coordinates up to the box's size: rounding moves them by a few
  // units in the last place of that.
  solid.start(scale.box, 1e-14 * scale.box);
  for (int i = 0; i < M && !solid.empty(); ++i) solid.cut(kept_side(planes, i, scale.relax), scale.on_plane);
  std::vector<Vec3> corners = solid.corners();
  solid.trim();
  return corners;
}

}  // namespace tavex
