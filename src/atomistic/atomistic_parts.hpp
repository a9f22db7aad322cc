#pragma once
// The pieces of the atomistic stage, shared by its files and its tests.
#include <bit>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "atomistic/atomistic.hpp"
#include "textio/free_format.hpp"
#include "vertices/plane_tests.hpp"

namespace tavex {

// The half-space test of a plane, as in the vertex search; planes whose letter is
// neither S nor B are not tested.
bool plane_is_tested(const Plane& p);
planes::HalfSpace plane_test(const Plane& p, bool cartesian, double scale = 1.0);

// The inside test over all planes for many points. The verdict is a conjunction,
// so trying first the plane that rejected the previous point changes nothing but
// the time: neighbouring lattice points tend to fall outside the same plane.
class InsidePlanes {
 public:
  explicit InsidePlanes(const Planes& planes);
  bool operator()(const double* p) {
    if (tests_.empty()) return true;
    if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] < inner_r2_) return true;
    if (tests_[last_].rejects(p)) return false;
    for (size_t i = 0; i < tests_.size(); ++i) {
      if (i != last_ && tests_[i].rejects(p)) {
        last_ = i;
        return false;
      }
    }
    return true;
  }

 private:
  std::vector<planes::HalfSpace> tests_;  // the tested planes, in label order
  size_t last_ = 0;
  // Points closer to the origin than every tested plane pass every test; the
  // square of that radius, or 0 when it does not apply (see the constructor).
  double inner_r2_ = 0.0;
};

// The text of recently formatted reals, keyed by their bit pattern: along the
// filling loop each coordinate takes few distinct values, and formatting them is
// what writing the atom files costs. Format(p, x) writes at most kRealChars and
// keeps at most kPaddedTextMax of them.
template <class Format>
class TextCache {
 public:
  explicit TextCache(Format f = Format()) : format_(std::move(f)), slots_(kSlots) {}
  PaddedText text(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    Slot& s = slots_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
    if (s.len == 0 || s.bits != bits) {
      s.bits = bits;
      s.len = static_cast<std::uint8_t>(format_(s.text, x) - s.text);
    }
    return {s.text, s.len};
  }

 private:
  static constexpr int kBits = 10;
  static constexpr size_t kSlots = size_t{1} << kBits;
  struct Slot {
    std::uint64_t bits = 0;
    std::uint8_t len = 0;  // 0: empty
    char text[kRealChars] = {};
  };
  Format format_;
  std::vector<Slot> slots_;
};

// A free-format real.
struct FreeRealText {
  char* operator()(char* p, double x) const { return format_real(p, x); }
};
using RealTextCache = TextCache<FreeRealText>;

// Lowest and highest index tried along each lattice vector; lo > hi is empty.
struct CellRanges {
  long long lo[3] = {0, 0, 0};
  long long hi[3] = {-1, -1, -1};
};

// Every index that can put a lattice point into the bounding box of the vertices;
// nothing when there are no vertices.
CellRanges cell_ranges(const Solid& solid, const Lattice& lat, int type_lattice, double a);

// Calls visit(point, b) for every lattice point of the ranges, basis atom b of
// each cell, in file order: the one loop of the filling and of its count-only
// pass, so both see the same points bit for bit.
template <class Visit>
void for_each_lattice_point(const Lattice& lat, const CellRanges& r, Visit&& visit) {
  const std::vector<Vec3>& pos = lat.basis;
  const size_t K = pos.size();
  for (long long i1 = r.lo[0]; i1 <= r.hi[0]; ++i1) {
    for (long long i2 = r.lo[1]; i2 <= r.hi[1]; ++i2) {
      for (long long i3 = r.lo[2]; i3 <= r.hi[2]; ++i3) {
        const double d1 = static_cast<double>(i1);
        const double d2 = static_cast<double>(i2);
        const double d3 = static_cast<double>(i3);
        for (size_t b = 0; b < K; ++b) {
          const double* base = pos[b].data();
          double punto[3];
          for (int k = 0; k < 3; ++k)
            punto[k] = base[k] + lat.vet_prim1[k] * d1 + lat.vet_prim2[k] * d2 + lat.vet_prim3[k] * d3;
          visit(static_cast<const double*>(punto), b);
        }
      }
    }
  }
}

// The inside atoms in file order, handed from the filling to the cell file and on to the model. They are
// the values the point file holds: its 17-digit reals read back to the same doubles, so they need not be read
// back from it.
struct InsideAtoms {
  std::vector<Vec3> atomi;  // positions
  std::vector<int> oldtipo;  // their types
  size_t size() const { return oldtipo.size(); }
  void add(const double* xyz, int type) {
    atomi.push_back({xyz[0], xyz[1], xyz[2]});
    oldtipo.push_back(type);
  }
  void append(const InsideAtoms& more) {
    atomi.insert(atomi.end(), more.atomi.begin(), more.atomi.end());
    oldtipo.insert(oldtipo.end(), more.oldtipo.begin(), more.oldtipo.end());
  }
  void clear() {
    atomi.clear();
    oldtipo.clear();
  }
  // z of atom i at z_values()[3 * i]: a Vec3 is three doubles without padding.
  const double* z_values() const { return reinterpret_cast<const double*>(atomi.data()) + 2; }
};
static_assert(sizeof(Vec3) == 3 * sizeof(double));

// The atoms in output order by falling z, as indices i < n of the keys
// z[i * stride]. Equal keys (0 and -0 alike) keep their file order; a NaN counts
// as the lowest key. Up to max_layers distinct keys are ordered by counting,
// more by a stable comparison sort. The counting runs on up to `threads` threads, with the same order.
inline constexpr size_t kMaxZLayers = size_t{1} << 16;
std::vector<std::uint32_t> falling_z_order(const double* z, size_t stride, size_t n,
                                           size_t max_layers = kMaxZLayers, unsigned threads = 1);

// The closing steps: order the inside atoms (by falling z when sort is not 0), write
// out.atomistic-cell.cls, print its lines; returns the order of its rows: row r holds atom order[r] (empty:
// file order). The atom lines are formatted in chunks on `threads` threads and written in order (the same
// bytes for any count).
std::vector<std::uint32_t> atomistic_cell(int sort, const InsideAtoms& atoms, const OutputDir& dir,
                                          OutFile& console, unsigned threads = 1);

}  // namespace tavex
