#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "parallel/default_thread_count.hpp"
#include "parallel/parallel_for.hpp"
#include "vertices/inside_search.hpp"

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
  // + 0.0 turns -0.0 into 0.0
  const double q = (swapped ? static_cast<double>(u) / static_cast<double>(v)
                            : static_cast<double>(v) / static_cast<double>(u)) + 0.0;
  return std::bit_cast<uint64_t>(q) | (static_cast<uint64_t>(swapped) << 62);
}

// Counts how many earlier insertions had the same key; open addressing. reset() starts a new count without
// clearing: a slot counts only when it carries the current stamp, so one table serves many rows and is neither
// zeroed nor faulted in anew for each.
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
  // Returns the number of earlier insertions of k since the last reset.
  long long insert(uint64_t k) {
    uint64_t h = k * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    for (size_t s = h & mask_;; s = (s + 1) & mask_) {
      Slot& e = slots_[s];
      if (e.stamp != stamp_) {
        e = {k, stamp_, 1};
        return 0;
      }
      if (e.key == k) return e.count++;
    }
  }

 private:
  struct Slot {
    uint64_t key = 0;
    uint32_t stamp = 0;
    uint32_t count = 0;  // at most the planes
  };
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  uint32_t stamp_ = 0;
};

// det(n_i, n_j, n_k) = n_k . (n_i x n_j). With n_j, n_k not parallel to n_i it
// vanishes exactly when n_i x n_k is parallel to n_i x n_j: the pairs of one
// direction class. A pair with a plane parallel to n_i is always degenerate.
long long calls_of_first_plane(const PlaneSet& planes, int i, ClassCounter& classes) {
  const int M = planes.size();
  const auto& a = planes.hkl(i);
  classes.reset(static_cast<size_t>(M - 1 - i));
  int t = 0;
  for (int e = 1; e < 3; ++e)
    if (std::abs(a[e]) > std::abs(a[t])) t = e;
  long long independent = 0;  // later planes not parallel to n_i
  long long same_class_pairs = 0;
  for (int j = i + 1; j < M; ++j) {
    const auto& b = planes.hkl(j);
    const int64_t c[3] = {int64_t{a[1]} * b[2] - int64_t{a[2]} * b[1], int64_t{a[2]} * b[0] - int64_t{a[0]} * b[2],
                          int64_t{a[0]} * b[1] - int64_t{a[1]} * b[0]};
    if (c[0] == 0 && c[1] == 0 && c[2] == 0) continue;
    ++independent;
    same_class_pairs += classes.insert(direction_key(c, t));
  }
  return independent * (independent - 1) / 2 - same_class_pairs;
}

}  // namespace

std::vector<long long> inside_test_counts(const PlaneSet& planes, unsigned threads) {
  const auto M = static_cast<size_t>(planes.size());
  // pairs of planes, a few nanoseconds each: threads only for thousands of planes
  const double pairs = static_cast<double>(M) * static_cast<double>(M) / 2;
  // Rows in blocks, one table per block.
  constexpr size_t kRows = 32;
  const std::vector<std::vector<long long>> blocks =
      parallel_for((M + kRows - 1) / kRows, threads_for_work(threads, pairs, 1 << 18), [&](size_t b) {
        ClassCounter classes;
        std::vector<long long> calls;
        for (size_t r = b * kRows, e = std::min(M, r + kRows); r < e; ++r)
          calls.push_back(calls_of_first_plane(planes, static_cast<int>(r), classes));
        return calls;
      });
  std::vector<long long> calls;
  calls.reserve(M);
  for (const std::vector<long long>& b : blocks) calls.insert(calls.end(), b.begin(), b.end());
  return calls;
}

}  // namespace tavex
