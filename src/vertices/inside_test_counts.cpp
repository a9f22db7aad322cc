#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "parallel/default_thread_count.hpp"
#include "parallel/parallel_for.hpp"
#include "vertices/inside_search.hpp"

namespace tavex {

namespace {

// The direction class of a non-zero integer vector up to scale and sign: the
// axis of its largest component and the other two divided by it. Division is
// correctly rounded, so every multiple of the vector gives the same quotients;
// with components below 2^21 two different directions differ by more than a
// rounding in some quotient (both quotients lie in [-1, 1]).
struct DirectionKey {
  int axis;
  double q1, q2;
};

DirectionKey direction_key(const int64_t c[3]) {
  int a = 0;
  for (int t = 1; t < 3; ++t)
    if ((c[t] < 0 ? -c[t] : c[t]) > (c[a] < 0 ? -c[a] : c[a])) a = t;
  const double p = static_cast<double>(c[a]);
  // + 0.0 turns -0.0 into 0.0
  return {a, static_cast<double>(c[(a + 1) % 3]) / p + 0.0, static_cast<double>(c[(a + 2) % 3]) / p + 0.0};
}

// Counts how many earlier insertions had the same key; open addressing.
class ClassCounter {
 public:
  explicit ClassCounter(size_t n) {
    size_t cap = 16;
    while (cap < 2 * n) cap *= 2;
    slots_.resize(cap);
    mask_ = cap - 1;
  }
  // Returns the number of earlier insertions of k.
  long long insert(const DirectionKey& k) {
    const uint64_t b1 = std::bit_cast<uint64_t>(k.q1), b2 = std::bit_cast<uint64_t>(k.q2);
    uint64_t h = (b1 * 0x9E3779B97F4A7C15ull) ^ (b2 + 0x632BE59BD9B4E019ull + static_cast<uint64_t>(k.axis));
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    for (size_t s = h & mask_;; s = (s + 1) & mask_) {
      Slot& e = slots_[s];
      if (e.count == 0) {
        e = {b1, b2, k.axis, 1};
        return 0;
      }
      if (e.b1 == b1 && e.b2 == b2 && e.axis == k.axis) return e.count++;
    }
  }

 private:
  struct Slot {
    uint64_t b1 = 0, b2 = 0;
    int axis = 0;
    long long count = 0;
  };
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

// det(n_i, n_j, n_k) = n_k . (n_i x n_j). With n_j, n_k not parallel to n_i it
// vanishes exactly when n_i x n_k is parallel to n_i x n_j: the pairs of one
// direction class. A pair with a plane parallel to n_i is always degenerate.
long long calls_of_first_plane(const PlaneSet& planes, int i) {
  const int M = planes.size();
  const auto& a = planes.hkl(i);
  ClassCounter classes(static_cast<size_t>(M - 1 - i));
  long long independent = 0;  // later planes not parallel to n_i
  long long same_class_pairs = 0;
  for (int j = i + 1; j < M; ++j) {
    const auto& b = planes.hkl(j);
    const int64_t c[3] = {int64_t{a[1]} * b[2] - int64_t{a[2]} * b[1], int64_t{a[2]} * b[0] - int64_t{a[0]} * b[2],
                          int64_t{a[0]} * b[1] - int64_t{a[1]} * b[0]};
    if (c[0] == 0 && c[1] == 0 && c[2] == 0) continue;
    ++independent;
    same_class_pairs += classes.insert(direction_key(c));
  }
  return independent * (independent - 1) / 2 - same_class_pairs;
}

}  // namespace

std::vector<long long> inside_test_counts(const PlaneSet& planes, unsigned threads) {
  const auto M = static_cast<size_t>(planes.size());
  // pairs of planes, a few nanoseconds each: threads only for thousands of planes
  const double pairs = static_cast<double>(M) * static_cast<double>(M) / 2;
  return parallel_for(M, threads_for_work(threads, pairs, 1 << 18),
                      [&](size_t r) { return calls_of_first_plane(planes, static_cast<int>(r)); });
}

}  // namespace tavex
