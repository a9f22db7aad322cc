#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tavex/tolerances.hpp"
#include "tavex/errors.hpp"
#include "tavex/search.hpp"
#include "tavex/sites.hpp"
#include "core/threads.hpp"

namespace tavex {

namespace {

constexpr double kFarthest = 1099511627776.0;  // 2^40: factors tried upwards from 1
constexpr double kNearest = 1.0 / kFarthest;   // and downwards

// The search of both entries; `bounds`: a count above target may be a bound only (size_by_capped_count).
SizeByCount search_count(const std::function<long long(double, long long)>& count, bool bounds, long long target,
                         long long max_count, Rounding rounding) {
  const std::string what = "--atoms " + std::to_string(target) + ": ";
  if (target < 1) throw UsageError(what + "the atom count must be at least 1");
  if (target > max_count) throw UsageError(what + "at most " + std::to_string(max_count) + " atoms can be asked for");
  SizeByCount r;
  // Beyond target a count may be a bound only: `exact` where the number itself is used.
  auto at = [&](double f) {
    ++r.evaluations;
    return count(f, target);
  };
  auto exact_at = [&](double f) {
    ++r.evaluations;
    return count(f, std::numeric_limits<long long>::max());
  };
  auto exact = [&](double f, long long n) { return bounds && n > target ? exact_at(f) : n; };
  auto unreachable = [&]() { return UsageError(what + "no size of the solid holds that many atoms of the lattice"); };

  // A first factor with atoms, then the cube-root guess from it.
  double f = 1.0;
  long long n = exact_at(f);
  while (n == 0) {
    f = f * 2;
    if (f > kFarthest) throw unreachable();
    n = exact_at(f);
  }
  const double guess = f * std::cbrt(static_cast<double>(target) / static_cast<double>(n));
  if (const long long g = at(guess); g > 0) {
    f = guess;
    n = g;
  }
  if (n == target) return {f, n, r.evaluations};

  // A bracket: count(lo) < target < count(hi).
  double lo = f, hi = f;
  long long n_lo = n, n_hi = n;
  if (n < target) {
    while (n_hi < target) {
      lo = hi;
      n_lo = n_hi;
      hi = hi * 2;
      if (hi > kFarthest) throw unreachable();
      n_hi = at(hi);
    }
  } else {
    while (n_lo > target) {
      hi = lo;
      n_hi = n_lo;
      lo = lo / 2;
      n_lo = at(lo);
      // The count no longer falls: the smallest cluster already holds more than target.
      if (n_lo > target && lo < kNearest) {
        if (rounding == Rounding::below) throw unreachable();
        n_lo = exact(lo, n_lo);
        return {lo, n_lo, r.evaluations};
      }
    }
  }
  if (n_lo == target) return {lo, n_lo, r.evaluations};
  if (n_hi == target) return {hi, n_hi, r.evaluations};

  // Bisection to the step of the count that crosses target.
  while (hi - lo > tol::kFactorRelative * hi) {
    const double mid = lo + (hi - lo) / 2;
    if (!(mid > lo && mid < hi)) break;
    const long long m = at(mid);
    if (m == target) return {mid, m, r.evaluations};
    if (m < target) {
      lo = mid;
      n_lo = m;
    } else {
      hi = mid;
      n_hi = m;
    }
  }
  // The step that crosses target: its upper count, its lower one, or the closer (at equal distance the smaller).
  if (rounding != Rounding::below) n_hi = exact(hi, n_hi);
  if (rounding == Rounding::above) return {hi, n_hi, r.evaluations};
  if (rounding == Rounding::below) {
    if (n_lo < 1) throw unreachable();
    return {lo, n_lo, r.evaluations};
  }
  if (n_hi - target < target - n_lo) return {hi, n_hi, r.evaluations};
  return {lo, n_lo, r.evaluations};
}

}  // namespace

SizeByCount size_by_atom_count(const std::function<long long(double)>& count, long long target, long long max_count,
                               Rounding rounding) {
  return search_count([&](double f, long long) { return count(f); }, false, target, max_count, rounding);
}

SizeByCount size_by_capped_count(const std::function<long long(double, long long)>& count, long long target,
                                 long long max_count, Rounding rounding) {
  return search_count(count, true, target, max_count, rounding);
}

}  // namespace tavex

namespace tavex {

namespace {

bool same_ranges(const CellRanges& a, const CellRanges& b) {
  for (int k = 0; k < 3; ++k)
    if (a.lo[k] != b.lo[k] || a.hi[k] != b.hi[k]) return false;
  return true;
}

bool within(const CellRanges& inner, const CellRanges& outer) {
  for (int k = 0; k < 3; ++k)
    if (inner.lo[k] < outer.lo[k] || inner.hi[k] > outer.hi[k]) return false;
  return true;
}

// The counts of the filling at the factors the search tries. Each one is the count of the inside test of the
// planes scaled by f over the cells of the scaled vertices' box, as the filling at f would find it; the search's
// many factors within one box share one pass over its points instead of a filling each.
//
// That pass keeps, per lattice point, its entry scale s = max over planes of (n . x) / rhs at factor 1: in real
// numbers the point passes every plane at f when s < f and fails one when s > f + the slack's share. Points whose
// s lies within a margin of those (far above the rounding of either side) get the real test; the rest are counted
// by bucket. This holds only for planes that all keep the origin's side with room ('S', rhs > 0); other sets are
// counted point by point.
class FactorCounts {
 public:
  FactorCounts(const Planes& planes, const CrystalLattice* cell, const std::vector<VertexRecord>& records,
               const FillingLattice& lattice)
      : planes_(planes), cell_(cell), records_(records), lattice_(lattice) {
    for (size_t i = 0; i < planes.planes.size(); ++i) {
      const Plane& p = planes.planes[i];
      if (p.type != 'S' && p.type != 'B') continue;
      if (p.type != 'S' || !(p.rhs > 0.0) || !std::isfinite(p.rhs)) {
        scales_ok_ = false;
        break;
      }
      Entry e;
      e.plane = i;
      e.n = p.normal;
      e.inv = 1.0 / p.rhs;
      double l1 = 0.0, linf = 1.0;
      for (int k = 0; k < 3; ++k) {
        l1 += std::fabs(p.normal[k]);
        linf = std::max(linf, std::fabs(p.normal[k]));
      }
      e.l1 = l1 * e.inv;
      e.slack = linf * e.inv;
      entries_.push_back(e);
    }
    if (entries_.empty()) scales_ok_ = false;
  }

  long long operator()(double f, long long cap) {
    const Trial t = trial(f);
    const bool repeat = have_prev_ && same_ranges(t.r, prev_r_);
    const double prev_f = prev_f_;
    const bool bounded = cap < std::numeric_limits<long long>::max();
    const bool bounded_before = prev_bounded_;
    prev_bounded_ = bounded;
    have_prev_ = true;
    prev_r_ = t.r;
    prev_f_ = f;
    long long n = 0;
    if (scales_ok_ && answer(t, f, n)) return n;
    if (bounded && ball_count(t) > cap) return cap + 1;
    // Near target past the first guess, or two factors in a row with one box (the search has narrowed to it): the
    // factors to come share this box, or a smaller one.
    if (scales_ok_ && ((bounded && bounded_before) || repeat)) {
      build(t.r, repeat ? std::max(f, prev_f) : f, t.planes.tol.atom_slack);
      if (answer(t, f, n)) return n;
    }
    return direct(t, cap);
  }

 private:
  struct Trial {
    Planes planes;
    CellRanges r;
  };
  struct Entry {
    size_t plane = 0;  // index in planes_
    Vec3 n;
    double inv = 0.0;    // 1 / rhs at factor 1
    double l1 = 0.0;     // sum |n_k| / rhs: the rounding's reach per unit of |x|
    double slack = 0.0;  // max(1, max |n_k|) / rhs: the slack's share per unit of slack
  };
  struct Point {
    double s;
    Vec3 x;
    long long c[3];
  };

  Trial trial(double f) const {
    Trial t{planes_, {}};
    for (Plane& p : t.planes.planes) p.w = p.w * f;  // as the expansion copies the family's scaled w
    prepare_planes(t.planes, cell_);
    // Only the box of the vertices matters to the count: the filling's comes from the vertices as printed (5
    // decimals), and so does this one, or a lattice point within that rounding of the box's edge would be tried by
    // one of them only.
    Polyhedron box;
    box.printed_vertices.reserve(records_.size());
    for (const VertexRecord& r : records_)
      box.printed_vertices.push_back({printed_value(r.x[0] * f, kVertexDecimals),
                                      printed_value(r.x[1] * f, kVertexDecimals),
                                      printed_value(r.x[2] * f, kVertexDecimals)});
    t.r = cell_ranges(box, lattice_);
    return t;
  }

  // The points of t's cells inside its planes, slab by slab from the middle out, stopping once above cap.
  long long direct(const Trial& t, long long cap) const {
    InsidePlanes inside(t.planes);
    long long n = 0;
    auto slab = [&](long long i1) {
      CellRanges one = t.r;
      one.lo[0] = one.hi[0] = i1;
      for_each_lattice_point(lattice_, one, [&](const double* x, size_t) {
        if (inside(x)) ++n;
      });
    };
    const long long lo = t.r.lo[0], hi = t.r.hi[0];
    const long long mid = lo + (hi - lo) / 2;
    for (long long d = 0; n <= cap && (mid + d <= hi || mid - d - 1 >= lo); ++d) {
      if (mid + d <= hi) slab(mid + d);
      if (n <= cap && mid - d - 1 >= lo) slab(mid - d - 1);
    }
    return n;
  }

  // A lower bound of the count: the points of t's cells well inside the ball that the inside test passes at once,
  // row by row of cells along the third vector (0 when that vector is not along z, where rows are not lines in z).
  long long ball_count(const Trial& t) const {
    const std::array<Vec3, 3>& v = lattice_.vectors;
    if (v[2][0] != 0.0 || v[2][1] != 0.0 || !(v[2][2] > 0.0)) return 0;
    const double r2 = InsidePlanes(t.planes).inner_radius2() * (1.0 - 1e-9);
    if (!(r2 > 0.0)) return 0;
    long long n = 0;
    for (long long i1 = t.r.lo[0]; i1 <= t.r.hi[0]; ++i1)
      for (long long i2 = t.r.lo[1]; i2 <= t.r.hi[1]; ++i2) {
        const double d1 = static_cast<double>(i1), d2 = static_cast<double>(i2);
        for (const Vec3& base : lattice_.basis) {
          const double x0 = base[0] + v[0][0] * d1 + v[1][0] * d2, x1 = base[1] + v[0][1] * d1 + v[1][1] * d2;
          const double rho2 = r2 - x0 * x0 - x1 * x1;
          if (!(rho2 > 0.0)) continue;
          const double rho = std::sqrt(rho2) * (1.0 - 1e-9);
          const double c = base[2] + v[0][2] * d1 + v[1][2] * d2;
          // One step inside each end, for the rounding of the ends and of the points.
          const double from = std::max(std::ceil((-rho - c) / v[2][2]) + 1.0, static_cast<double>(t.r.lo[2]));
          const double to = std::min(std::floor((rho - c) / v[2][2]) - 1.0, static_cast<double>(t.r.hi[2]));
          if (to >= from) n += static_cast<long long>(to - from) + 1;
        }
      }
    return n;
  }

  double slack_share(double atom_slack) const {
    double d = 0.0;
    for (const Entry& e : entries_) d = std::max(d, atom_slack * e.slack);
    return d;
  }

  // The points of cells r whose entry scale is at most about f_top, bucketed by it.
  void build(const CellRanges& r, double f_top, double atom_slack) {
    built_ = false;
    points_.clear();
    if (r.uncountable_axis() >= 0 || r.points(lattice_.basis.size()) > kMostPoints) return;
    for (int k = 0; k < 3; ++k)
      if (r.hi[k] < r.lo[k]) return;
    box_ = r;
    // A generous top: the slack's share and the margin at a somewhat larger factor.
    cap_ = f_top * (1.0 + 1e-6) + 2.0 * slack_share(atom_slack * 10.0);
    const size_t K = lattice_.basis.size();
    const long long n3 = r.hi[2] - r.lo[2] + 1, n2 = r.hi[1] - r.lo[1] + 1;
    for (int k = 0; k < 3; ++k) outside_[k].assign(static_cast<size_t>(r.hi[k] - r.lo[k] + 1), cap_);
    size_t index = 0, last = 0;
    double reach = 0.0;
    const size_t M = entries_.size();
    const auto scale_of = [&](size_t j, const double* x) {
      const Entry& e = entries_[j];
      return (e.n[0] * x[0] + e.n[1] * x[1] + e.n[2] * x[2]) * e.inv;
    };
    for_each_lattice_point(lattice_, r, [&](const double* x, size_t) {
      const size_t at = index++;
      for (int k = 0; k < 3; ++k) reach = std::max(reach, std::fabs(x[k]));
      // The plane that dropped the last point first: neighbours mostly drop on the same one.
      if (scale_of(last, x) > cap_) return;
      double s0 = -std::numeric_limits<double>::infinity(), s1 = s0;
      for (size_t j = 0; j + 1 < M; j += 2) {
        s0 = std::max(s0, scale_of(j, x));
        s1 = std::max(s1, scale_of(j + 1, x));
      }
      if (M % 2 == 1) s0 = std::max(s0, scale_of(M - 1, x));
      const double s = std::max(s0, s1);
      if (s > cap_) {
        for (size_t j = 0; j < M; ++j)
          if (scale_of(j, x) > cap_) last = j;
        return;
      }
      const auto cellno = static_cast<long long>(at / K);
      const long long c[3] = {r.lo[0] + cellno / (n2 * n3), r.lo[1] + (cellno / n3) % n2, r.lo[2] + cellno % n3};
      for (int k = 0; k < 3; ++k) {
        double& m = outside_[k][static_cast<size_t>(c[k] - r.lo[k])];
        m = std::min(m, s);
      }
      points_.push_back({s, {x[0], x[1], x[2]}, {c[0], c[1], c[2]}});
    });
    double l1 = 0.0;
    for (const Entry& e : entries_) l1 = std::max(l1, e.l1);
    reach_ = l1 * reach;
    // Buckets over [s0, cap): a counting sort.
    s0_ = 0.0;
    for (const Point& p : points_) s0_ = std::min(s0_, p.s);
    const size_t B = std::max<size_t>(1, points_.size());
    per_ = static_cast<double>(B) / (cap_ - s0_);
    starts_.assign(B + 1, 0);
    for (const Point& p : points_) ++starts_[bucket(p.s) + 1];
    for (size_t b = 0; b < B; ++b) starts_[b + 1] += starts_[b];
    std::vector<size_t> at(starts_.begin(), starts_.end() - 1);
    sorted_.resize(points_.size());
    for (const Point& p : points_) sorted_[at[bucket(p.s)]++] = p;
    points_.clear();
    thresholds_slack_ = -1.0;
    built_ = true;
  }

  size_t bucket(double s) const {
    const double b = std::floor((s - s0_) * per_);
    if (!(b > 0.0)) return 0;
    return static_cast<size_t>(std::min(b, static_cast<double>(starts_.size() - 2)));
  }

  // The count at f from the bucketed points, when they decide it: false when t's cells are not all among them,
  // f is beyond their top, or a point outside t's cells could be inside.
  bool answer(const Trial& t, double f, long long& n) {
    if (!built_ || !within(t.r, box_)) return false;
    const double share = slack_share(t.planes.tol.atom_slack);
    const double margin = 1e-11 * (f + reach_ + share);
    const double below = f - margin, above = f + share + margin;
    if (!(above + margin < cap_)) return false;
    for (int k = 0; k < 3; ++k) {
      const std::vector<double>& m = outside_[k];
      for (long long j = box_.lo[k]; j <= box_.hi[k]; ++j)
        if ((j < t.r.lo[k] || j > t.r.hi[k]) && m[static_cast<size_t>(j - box_.lo[k])] <= above) return false;
    }
    const double r2 = InsidePlanes(t.planes).inner_radius2();
    if (thresholds_slack_ != t.planes.tol.atom_slack || share + 2.0 * margin > window_ / 4.0) {
      // Thresholds hold for one slack, and for the planes within the window of a point's entry scale.
      thresholds_slack_ = t.planes.tol.atom_slack;
      window_ = 8.0 * (share + 2.0 * margin);
      near_from_.assign(sorted_.size(), kUnknown);
      near_.clear();
    }
    const size_t b0 = bucket(below), b1 = bucket(above);
    n = static_cast<long long>(starts_[b0]);
    for (size_t i = starts_[b0]; i < starts_[b1 + 1]; ++i) {
      const Point& p = sorted_[i];
      if (p.s < below) {
        ++n;
      } else if (p.s <= above) {
        bool in_cells = true;
        for (int k = 0; k < 3; ++k) in_cells = in_cells && p.c[k] >= t.r.lo[k] && p.c[k] <= t.r.hi[k];
        if (in_cells && passes(i, t, r2)) ++n;
      }
    }
    return true;
  }

  // The inside test of sorted point i at t's planes. The test depends on the factor only through each plane's
  // rhs (and the slack, held fixed here), and passes from some rhs on: that least rhs is found once per point and
  // plane near its entry, by bisection on the test itself, and each factor then compares its rhs with it. The
  // planes farther below the point's entry scale than the window pass by the margin.
  bool passes(size_t i, const Trial& t, double r2) {
    const Point& p = sorted_[i];
    const double* x = p.x.data();
    if (x[0] * x[0] + x[1] * x[1] + x[2] * x[2] < r2) return true;  // the test's own shortcut
    if (near_from_[i] == kUnknown) find_thresholds(i, t);
    if (near_from_[i] == kUntested) return InsidePlanes(t.planes)(x);
    const auto from = static_cast<size_t>(near_from_[i]);
    for (size_t q = from; q < near_.size() && near_[q].point == i; ++q)
      if (t.planes.planes[entries_[near_[q].entry].plane].rhs < near_[q].rhs) return false;
    return true;
  }

  void find_thresholds(size_t i, const Trial& t) {
    const Point& p = sorted_[i];
    const double* x = p.x.data();
    near_from_[i] = static_cast<long long>(near_.size());
    for (size_t j = 0; j < entries_.size(); ++j) {
      const Entry& e = entries_[j];
      if ((e.n[0] * x[0] + e.n[1] * x[1] + e.n[2] * x[2]) * e.inv < p.s - window_) continue;
      const Plane& plane = t.planes.planes[e.plane];
      HalfSpace h = half_space(plane, t.planes.cartesian, t.planes.tol.atom_slack);
      const auto rejects = [&](double rhs) {
        h.prod = rhs;
        return h.rejects(x);
      };
      // A rejected rhs below, a passing one above, then bisection on the doubles' order (both positive).
      double lo = plane.rhs, hi = plane.rhs;
      for (double step = 1e-9; !rejects(lo); step *= 4.0) {
        if (step > 1e-2) return untested(i);
        lo = plane.rhs * (1.0 - step);
      }
      for (double step = 1e-9; rejects(hi); step *= 4.0) {
        if (step > 1e-2) return untested(i);
        hi = plane.rhs * (1.0 + step);
      }
      if (!(lo > 0.0)) return untested(i);
      auto lo_bits = std::bit_cast<std::uint64_t>(lo), hi_bits = std::bit_cast<std::uint64_t>(hi);
      while (hi_bits - lo_bits > 1) {
        const std::uint64_t mid = lo_bits + (hi_bits - lo_bits) / 2;
        (rejects(std::bit_cast<double>(mid)) ? lo_bits : hi_bits) = mid;
      }
      near_.push_back({i, j, std::bit_cast<double>(hi_bits)});
    }
  }

  void untested(size_t i) {
    while (!near_.empty() && near_.back().point == i) near_.pop_back();
    near_from_[i] = kUntested;
  }

  // The most tried points whose scales are kept (about 60 bytes a kept point, twice while they are bucketed):
  // larger boxes are counted point by point, in no memory, as the fillings themselves are.
  static constexpr double kMostPoints = 1 << 20;

  const Planes& planes_;
  const CrystalLattice* cell_;
  const std::vector<VertexRecord>& records_;
  const FillingLattice& lattice_;
  std::vector<Entry> entries_;
  bool scales_ok_ = true;
  bool have_prev_ = false, prev_bounded_ = false;
  CellRanges prev_r_;
  double prev_f_ = 0.0;
  bool built_ = false;
  CellRanges box_;
  double cap_ = 0.0, s0_ = 0.0, per_ = 0.0, reach_ = 0.0;
  std::vector<double> outside_[3];  // per axis and cell index: the least s of a point of that layer (or cap_)
  std::vector<Point> points_, sorted_;
  std::vector<size_t> starts_;
  // Per sorted point, where its thresholds start in near_ (kUnknown: not found yet, kUntested: tested whole).
  static constexpr long long kUnknown = -1, kUntested = -2;
  struct Threshold {
    size_t point, entry;
    double rhs;  // the least rhs of the entry's plane at which the point passes it
  };
  std::vector<long long> near_from_;
  std::vector<Threshold> near_;
  double thresholds_slack_ = -1.0, window_ = 0.0;
};

}  // namespace

SizeByAtoms scale_to_atom_count(const Inputs& inputs, const FillingLattice& lattice, long long target, unsigned threads,
                                Rounding rounding) {
  const CrystalLattice* cell = inputs.crystal.lattice ? &*inputs.crystal.lattice : nullptr;
  Planes planes = expand_families(inputs);
  prepare_planes(planes, cell);
  // Every w times f moves every vertex to f times its place; the filling's ranges keep a cell to spare
  // around the box of the vertices, so the box of the scaled points tries the same inside points.
  const InsideSearch found = inside_records(PlaneSet(planes), resolve_thread_count(threads), false);
  FactorCounts counts(planes, cell, found.records, lattice);
  const SizeByCount r = size_by_capped_count(std::ref(counts), target, kMaxAtomTarget, rounding);
  SizeByAtoms size;
  size.target = target;
  size.factor = r.factor;
  size.count = r.count;
  size.rounding = rounding;
  return size;
}

}  // namespace tavex
