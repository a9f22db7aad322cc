#pragma once
// The vertex search: the points where three planes meet inside every half-space.
#include <array>
#include <cstddef>
#include <vector>

#include "tavex/planes.hpp"
#include "tavex/vec3.hpp"

namespace tavex {

// One meeting point of three planes that passed the inside test.
struct VertexRecord {
  Vec3 x{};           // the meeting point, unit of length
  Hkl planes{};       // 0-based indices i < j < k of the three planes
  bool operator==(const VertexRecord&) const = default;
};

// The planes prepared once for the vertex searches: the normals (integer indices as reals, or the unit normals
// with a cell), right-hand sides w |n| and half-space tests. Planes are 0-based indices into Planes::planes.
class PlaneSet {
 public:
  explicit PlaneSet(const Planes& planes);
  int size() const { return static_cast<int>(hkl_.size()); }
  const Hkl& hkl(int i) const { return hkl_[static_cast<size_t>(i)]; }
  double rhs(int i) const { return rhs_[static_cast<size_t>(i)]; }  // w |n|, of the intersection
  double prod(int i) const { return tests_[static_cast<size_t>(i)].prod; }  // Plane::rhs, of the inside test
  char letter(int i) const { return letter_[static_cast<size_t>(i)]; }
  const HalfSpace& test(int i) const { return tests_[static_cast<size_t>(i)]; }
  // Unit normals of a cell instead of integer indices: the output-sensitive search, which works on the integer
  // normals, does not apply.
  bool cartesian() const { return cartesian_; }
  // The point where planes i, j, k (0-based) meet: A^-1 b, each component summed from 0.0 in index order. False
  // (point untouched) when their normals are linearly dependent (|det| < tol::kSingularDeterminant).
  // Errors: InputError when the inverse fails its accuracy check.
  bool intersect(int i, int j, int k, double point[3]) const;
  // True when the point is inside every plane's half-space (with the axis slack). Plane `hint` (0-based) is tried
  // first and set to the plane that rejected: neighbouring triples tend to fail on the same few planes, and the
  // verdict is a conjunction.
  bool inside(const double point[3], size_t& hint) const;

 private:
  std::vector<Hkl> hkl_;
  std::vector<Vec3> normals_;
  std::vector<double> rhs_;
  std::vector<char> letter_;
  std::vector<HalfSpace> tests_;
  bool cartesian_ = false;
};

// The inside points of a plane set.
struct InsideSearch {
  // The records in the triple search's order (i, then j, then k).
  std::vector<VertexRecord> records;
  // inside_calls[i]: the triples (i, j, k), i < j < k, whose normals are independent: the inside tests the
  // triple search makes with first plane i.
  std::vector<long long> inside_calls;
};

// The full triple search: every triple i < j < k, split by first plane over `threads`; the same result for any
// thread count. O(M^4).
InsideSearch triple_search_records(const PlaneSet& planes, unsigned threads);

// The same records as triple_search_records, trying only the triples of planes near a vertex of the solid: time
// grows with the output, plus O(M^2) to count the inside tests the full search makes (inside_calls; only with
// count_tests, else left empty). Falls back to the full search for normals it cannot count exactly (a cell's unit
// normals, components above tol::kSearchLargestComponent, a zero normal, a value that is not finite).
InsideSearch inside_records(const PlaneSet& planes, unsigned threads, bool count_tests = true);

// Calls visit(point, j, k, inside) for every triple (i, j, k) with j in [j_begin, j_end) and j < k < M whose
// planes meet in one point, in triple order, with the inside test's verdict: the triple search of one first plane,
// piece by piece, for a caller that keeps every meeting point (inside or not).
template <class Visit>
void visit_triples(const PlaneSet& planes, int i, int j_begin, int j_end, Visit&& visit) {
  const int M = planes.size();
  size_t hint = 0;
  double p[3];
  for (int j = j_begin; j < j_end; ++j)
    for (int k = j + 1; k < M; ++k) {
      if (!planes.intersect(i, j, k, p)) continue;
      visit(static_cast<const double*>(p), j, k, planes.inside(p, hint));
    }
}

}  // namespace tavex
