#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <atomic>

#include "core/threads.hpp"

#include "tavex/sites.hpp"

namespace tavex {

namespace {

// Integer cell coordinates, in lexicographic order (compared field by field: the library's array
// comparison goes through memcmp here, which is most of the time of the search).
struct Key {
  long long i, j, k;
  long long operator[](int d) const { return d == 0 ? i : d == 1 ? j : k; }
  bool operator==(const Key&) const = default;
  bool operator<(const Key& o) const { return i != o.i ? i < o.i : j != o.j ? j < o.j : k < o.k; }
};

// The occupied cells of edge `cutoff`, in lexicographic order of their integer coordinates, each with the
// range of its atoms in `sorted`. Only occupied cells are kept, so far-apart atoms cost no empty cells.
struct Cells {
  std::vector<Key> keys;           // occupied cells
  std::vector<std::size_t> start;  // keys.size() + 1 entries: atoms of cell c are sorted[start[c] .. start[c+1])
  std::vector<Vec3> sorted;      // positions in cell order
  std::vector<std::size_t> order;  // sorted[k] is positions[order[k]]

  // First cell not below `k`.
  std::size_t find(const Key& k) const {
    return static_cast<std::size_t>(std::lower_bound(keys.begin(), keys.end(), k) - keys.begin());
  }
};

Cells make_cells(const std::vector<Vec3>& pos, double cutoff) {
  Vec3 lo = pos[0];
  for (const Vec3& p : pos) {
    for (int k = 0; k < 3; ++k) {
      if (!std::isfinite(p[k])) throw std::invalid_argument("neighbour_counts: a position is not finite");
      lo[k] = std::min(lo[k], p[k]);
    }
  }
  // Held far from overflow: atoms put into one clamped cell are still compared, only more slowly.
  constexpr double kMaxCell = 4611686018427387904.0;  // 2^62
  auto cell = [&](const Vec3& p, int k) {
    return static_cast<long long>(std::min(std::floor((p[k] - lo[k]) / cutoff), kMaxCell));
  };
  std::vector<Key> key(pos.size());
  for (std::size_t i = 0; i < pos.size(); ++i) key[i] = {cell(pos[i], 0), cell(pos[i], 1), cell(pos[i], 2)};
  Cells c;
  c.order.resize(pos.size());
  for (std::size_t i = 0; i < pos.size(); ++i) c.order[i] = i;
  std::sort(c.order.begin(), c.order.end(), [&](std::size_t a, std::size_t b) {
    return key[a] != key[b] ? key[a] < key[b] : a < b;
  });
  c.sorted.resize(pos.size());
  for (std::size_t k = 0; k < pos.size(); ++k) {
    const std::size_t i = c.order[k];
    c.sorted[k] = pos[i];
    if (c.keys.empty() || c.keys.back() != key[i]) {
      c.keys.push_back(key[i]);
      c.start.push_back(k);
    }
  }
  c.start.push_back(pos.size());
  return c;
}

// Counts for the atoms of cells [from, to). The nine rows of neighbouring cells of cell (i, j, k) are
// (i + di, j + dj, k - 1 .. k + 1); as the cells go forward in their order so do these rows, so each row's
// place is found once by bisection and then only moves forward.
// c2[class of the atom]: the squared cutoff of each class; classes empty: every atom of class 0.
void count_cells(const Cells& c, const std::vector<double>& c2s, const std::vector<std::uint16_t>& classes,
                 std::size_t from, std::size_t to, std::vector<int>& counts) {
  if (from >= to) return;
  std::array<std::size_t, 9> lo{}, hi{};  // cell ranges of the 9 rows
  auto row_key = [&](std::size_t cell, int r, long long dk) {
    const Key& k = c.keys[cell];
    return Key{k[0] + r / 3 - 1, k[1] + r % 3 - 1, k[2] + dk};
  };
  for (int r = 0; r < 9; ++r) {
    lo[r] = c.find(row_key(from, r, -1));
    hi[r] = c.find(row_key(from, r, 2));
  }
  const std::size_t cells = c.keys.size();
  for (std::size_t cell = from; cell < to; ++cell) {
    for (int r = 0; r < 9; ++r) {
      const Key first = row_key(cell, r, -1), past = row_key(cell, r, 2);
      while (lo[r] < cells && c.keys[lo[r]] < first) ++lo[r];
      if (hi[r] < lo[r]) hi[r] = lo[r];
      while (hi[r] < cells && c.keys[hi[r]] < past) ++hi[r];
    }
    for (std::size_t m = c.start[cell]; m < c.start[cell + 1]; ++m) {
      const Vec3& p = c.sorted[m];
      const double c2 = c2s[classes.empty() ? 0 : classes[c.order[m]]];
      int n = 0;
      for (int r = 0; r < 9; ++r) {
        for (std::size_t q = c.start[lo[r]]; q < c.start[hi[r]]; ++q) {
          const double dx = c.sorted[q][0] - p[0];
          const double dy = c.sorted[q][1] - p[1];
          const double dz = c.sorted[q][2] - p[2];
          if (q != m && dx * dx + dy * dy + dz * dz < c2) ++n;
        }
      }
      counts[c.order[m]] = n;
    }
  }
}

}  // namespace

std::vector<int> neighbour_counts(const std::vector<Vec3>& positions, const std::vector<std::uint16_t>& classes,
                                  const std::vector<double>& cutoffs, unsigned threads) {
  if (!classes.empty() && classes.size() != positions.size())
    throw std::invalid_argument("neighbour_counts: one class per atom is needed");
  if (cutoffs.empty()) throw std::invalid_argument("neighbour_counts: no cutoff");
  double cutoff = 0.0;
  for (double x : cutoffs) {
    if (!std::isfinite(x)) throw std::invalid_argument("neighbour_counts: the cutoff is not finite");
    cutoff = std::max(cutoff, x);
  }
  for (std::uint16_t k : classes)
    if (k >= cutoffs.size()) throw std::invalid_argument("neighbour_counts: a class has no cutoff");
  std::vector<int> counts(positions.size(), 0);
  if (positions.empty() || cutoff <= 0.0) return counts;
  const Cells c = make_cells(positions, cutoff);
  std::vector<double> c2s;
  for (double x : cutoffs) c2s.push_back(x > 0.0 ? x * x : 0.0);
  threads = resolve_thread_count(threads);
  const std::size_t cells = c.keys.size();
  const std::size_t parts = std::min<std::size_t>(threads, std::max<std::size_t>(1, cells / 1024));
  if (parts <= 1) {
    count_cells(c, c2s, classes, 0, cells, counts);
    return counts;
  }
  // Each thread writes the counts of its own cells' atoms only, taking the next part until none is left.
  std::atomic<std::size_t> next{0};
  run_on_threads(parts, [&] {
    for (std::size_t t; (t = next.fetch_add(1)) < parts;)
      count_cells(c, c2s, classes, cells * t / parts, cells * (t + 1) / parts, counts);
  });
  return counts;
}

std::vector<int> neighbour_counts(const std::vector<Vec3>& positions, double cutoff, unsigned threads) {
  return neighbour_counts(positions, {}, {cutoff}, threads);
}

}  // namespace tavex
