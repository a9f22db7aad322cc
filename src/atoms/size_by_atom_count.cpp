#include <cmath>
#include <string>

#include "tavex/tolerances.hpp"
#include "tavex/errors.hpp"
#include "tavex/search.hpp"
#include "tavex/sites.hpp"
#include "core/threads.hpp"

namespace tavex {

namespace {

constexpr double kFarthest = 1099511627776.0;  // 2^40: factors tried upwards from 1
constexpr double kNearest = 1.0 / kFarthest;   // and downwards

}  // namespace

SizeByCount size_by_atom_count(const std::function<long long(double)>& count, long long target, long long max_count,
                               Rounding rounding) {
  const std::string what = "--atoms " + std::to_string(target) + ": ";
  if (target < 1) throw UsageError(what + "the atom count must be at least 1");
  if (target > max_count) throw UsageError(what + "at most " + std::to_string(max_count) + " atoms can be asked for");
  SizeByCount r;
  auto at = [&](double f) {
    ++r.evaluations;
    return count(f);
  };
  auto unreachable = [&]() { return UsageError(what + "no size of the solid holds that many atoms of the lattice"); };

  // A first factor with atoms, then the cube-root guess from it.
  double f = 1.0;
  long long n = at(f);
  while (n == 0) {
    f = f * 2;
    if (f > kFarthest) throw unreachable();
    n = at(f);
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
  if (rounding == Rounding::above) return {hi, n_hi, r.evaluations};
  if (rounding == Rounding::below) {
    if (n_lo < 1) throw unreachable();
    return {lo, n_lo, r.evaluations};
  }
  if (n_hi - target < target - n_lo) return {hi, n_hi, r.evaluations};
  return {lo, n_lo, r.evaluations};
}

}  // namespace tavex

namespace tavex {

SizeByAtoms scale_to_atom_count(const Inputs& inputs, const FillingLattice& lattice, long long target, unsigned threads,
                                Rounding rounding) {
  const CrystalLattice* cell = inputs.crystal.lattice ? &*inputs.crystal.lattice : nullptr;
  Planes planes = expand_families(inputs);
  prepare_planes(planes, cell);
  // Every w times f moves every vertex to f times its place; the filling's ranges keep a cell to spare
  // around the box of the vertices, so the box of the scaled points tries the same inside points.
  const InsideSearch found = inside_records(PlaneSet(planes), resolve_thread_count(threads), false);
  const auto count = [&](double f) {
    Planes scaled = planes;
    for (Plane& p : scaled.planes) p.w = p.w * f;  // as the expansion copies the family's scaled w
    prepare_planes(scaled, cell);
    // Only the box of the vertices matters to the count: the filling's comes from the vertices as printed (5
    // decimals), and so does this one, or a lattice point within that rounding of the box's edge would be tried by
    // one of them only.
    Polyhedron box;
    box.printed_vertices.reserve(found.records.size());
    for (const VertexRecord& r : found.records)
      box.printed_vertices.push_back({printed_value(r.x[0] * f, kVertexDecimals),
                                      printed_value(r.x[1] * f, kVertexDecimals),
                                      printed_value(r.x[2] * f, kVertexDecimals)});
    return count_inside(scaled, box, lattice);
  };
  const SizeByCount r = size_by_atom_count(count, target, kMaxAtomTarget, rounding);
  SizeByAtoms size;
  size.target = target;
  size.factor = r.factor;
  size.count = r.count;
  size.rounding = rounding;
  return size;
}

}  // namespace tavex
