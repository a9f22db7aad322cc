#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "sites/sites.hpp"

namespace tavex {

namespace {

using Key = std::array<long long, 3>;

// The occupied cells of edge `cutoff`, in lexicographic order of their integer coordinates, each with the
// range of its atoms in `sorted`. Only occupied cells are kept, so far-apart atoms cost no empty cells.
struct Cells {
  std::vector<Key> keys;           // occupied cells
  std::vector<std::size_t> start;  // keys.size() + 1 entries: atoms of cell c are sorted[start[c] .. start[c+1])
  std::vector<Point3> sorted;      // positions in cell order
  std::vector<std::size_t> order;  // sorted[k] is positions[order[k]]

  // First cell not below `k`.
  std::size_t find(const Key& k) const {
    return static_cast<std::size_t>(std::lower_bound(keys.begin(), keys.end(), k) - keys.begin());
  }
};

Cells make_cells(const std::vector<Point3>& pos, double cutoff) {
  Point3 lo = pos[0];
  for (const Point3& p : pos) {
    for (int k = 0; k < 3; ++k) {
      if (!std::isfinite(p[k])) throw std::invalid_argument("neighbour_counts: a position is not finite");
      lo[k] = std::min(lo[k], p[k]);
    }
  }
  // Held far from overflow: atoms put into one clamped cell are still compared, only more slowly.
  constexpr double kMaxCell = 4611686018427387904.0;  // 2^62
  std::vector<Key> key(pos.size());
  for (std::size_t i = 0; i < pos.size(); ++i)
    for (int k = 0; k < 3; ++k)
      key[i][k] = static_cast<long long>(std::min(std::floor((pos[i][k] - lo[k]) / cutoff), kMaxCell));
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

// Counts for the atoms of cells [from, to).
void count_cells(const Cells& c, double c2, std::size_t from, std::size_t to, std::vector<int>& counts) {
  std::array<std::size_t, 9> a{}, b{};  // atom ranges of the 9 rows of neighbouring cells
  for (std::size_t cell = from; cell < to; ++cell) {
    const Key& k = c.keys[cell];
    int rows = 0;
    for (long long di = -1; di <= 1; ++di) {
      for (long long dj = -1; dj <= 1; ++dj) {
        // Cells (i, j, k-1 .. k+1) are adjacent in the order.
        const std::size_t first = c.find({k[0] + di, k[1] + dj, k[2] - 1});
        const std::size_t last = c.find({k[0] + di, k[1] + dj, k[2] + 2});
        a[rows] = c.start[first];
        b[rows] = c.start[last];
        ++rows;
      }
    }
    for (std::size_t m = c.start[cell]; m < c.start[cell + 1]; ++m) {
      const Point3& p = c.sorted[m];
      int n = 0;
      for (int r = 0; r < rows; ++r) {
        for (std::size_t q = a[r]; q < b[r]; ++q) {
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

std::vector<int> neighbour_counts(const std::vector<Point3>& positions, double cutoff, unsigned threads) {
  if (!std::isfinite(cutoff)) throw std::invalid_argument("neighbour_counts: the cutoff is not finite");
  std::vector<int> counts(positions.size(), 0);
  if (positions.empty() || cutoff <= 0.0) return counts;
  const Cells c = make_cells(positions, cutoff);
  const double c2 = cutoff * cutoff;
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t cells = c.keys.size();
  const std::size_t parts = std::min<std::size_t>(threads, std::max<std::size_t>(1, cells / 1024));
  if (parts <= 1) {
    count_cells(c, c2, 0, cells, counts);
    return counts;
  }
  // Each thread writes the counts of its own cells' atoms only.
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < parts; ++t)
    pool.emplace_back(count_cells, std::cref(c), c2, cells * t / parts, cells * (t + 1) / parts, std::ref(counts));
  for (std::thread& th : pool) th.join();
  return counts;
}

}  // namespace tavex
