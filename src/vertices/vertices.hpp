#pragma once
// The vertex search: the points where three planes meet inside every half-space, merged into vertices.
#include <array>
#include <cstddef>
#include <vector>

#include "tavex/planes.hpp"
#include "tavex/solid.hpp"
#include "io/out_file.hpp"
#include "io/output_dir.hpp"
#include "vertices/plane_tests.hpp"

namespace tavex {

// One point of the triple search that passed the inside test, as temp.vertices-in.dat holds it (its 17-digit
// reals read back to these same doubles).
struct VertexRecord {
  std::array<double, 3> x{};     // the meeting point, in the unit of w
  std::array<int, 3> planes{};   // 0-based indices i < j < k of the three planes
  bool operator==(const VertexRecord&) const = default;
};

// The planes prepared once for the vertex searches: the planes' normals (integer indices as reals, or the unit
// normals under --lattice), right-hand sides w |n| and half-space tests. Planes are 0-based indices into
// Planes::planes.
class PlaneSet {
 public:
  explicit PlaneSet(const Planes& planes);
  int size() const { return static_cast<int>(hkl_.size()); }
  const std::array<int, 3>& hkl(int i) const { return hkl_[static_cast<size_t>(i)]; }
  double rhs(int i) const { return rhs_[static_cast<size_t>(i)]; }  // w |n|, of the intersection
  double prod(int i) const { return tests_[static_cast<size_t>(i)].prod; }  // Plane::rhs, of the inside test
  char letter(int i) const { return letter_[static_cast<size_t>(i)]; }
  const planes::HalfSpace& test(int i) const { return tests_[static_cast<size_t>(i)]; }
  // Unit normals of a lattice (--lattice) instead of integer indices: the output-sensitive search, which
  // works on the integer normals, does not apply.
  bool cartesian() const { return cartesian_; }
  // The point where planes i, j, k (0-based) meet: A^-1 b. False (point untouched) when their normals are
  // linearly dependent (|det| < the singular-matrix tolerance).
  bool intersect(int i, int j, int k, double point[3]) const;
  // True when the point is inside every plane's half-space (with the axis slack). The planes that rejected
  // recent points are tried first: neighbouring triples tend to fail on the same few planes, and the verdict
  // is a conjunction. Counts its calls.
  bool inside(const double point[3]);
  // The same verdict without the counter, for concurrent searches: plane `hint` (0-based) is tried first and
  // set to the plane that rejected.
  bool inside(const double point[3], size_t& hint) const;
  // volte_dentro: the number of counted inside() calls so far.
  long long tests() const { return tests_done_; }

 private:
  static constexpr size_t kRecent = 4;
  std::vector<std::array<int, 3>> hkl_;
  std::vector<std::array<double, 3>> normals_;
  std::vector<double> rhs_;
  std::vector<char> letter_;
  std::vector<planes::HalfSpace> tests_;
  size_t recent_[kRecent] = {0, 1, 2, 3};  // taken modulo the plane count
  size_t next_ = 0;                        // the entry replaced next
  long long tests_done_ = 0;
  bool cartesian_ = false;
};

// Merges the inside records (in search order) into vertices: a record closer than the merge distance to an
// earlier unmerged record joins that record's vertex, which takes the first record's point and the planes of
// all (copies left out, in the order first met). Fills solid.vertices_exact, solid.vertices (rounded to the 5
// decimals of out.vertices.dat), solid.vertex_planes, solid.height and solid.highest_vertex (height over the
// base plane's parallel through the origin; 0 and 0 without a base).
// Writes out.vertices.dat, out.distance-vertices-B.dat and out.plot-gnuplot.plt, and their console lines.
void crea_elenco_vertici(const Planes& planes, const std::vector<VertexRecord>& records, const OutputDir& dir,
                         OutFile& console, Solid& solid);

}  // namespace tavex
