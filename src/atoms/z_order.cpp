#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

#include "tavex/atoms.hpp"
#include "core/threads.hpp"
#include "core/parallel_for.hpp"

namespace tavex {

namespace {

// Atoms a thread of the sort should get at least: below, starting it costs more than it saves.
constexpr double kLeastAtomsPerPart = 1 << 16;

// The value an atom is ordered by: 0 and -0 are one value, a NaN is the lowest.
double sort_key(double z) {
  if (std::isnan(z)) return -std::numeric_limits<double>::infinity();
  return z == 0.0 ? 0.0 : z;
}

// The distinct keys of the atoms, with their counts and then their next output
// position. A NaN pattern marks an empty slot: sort_key never gives one.
class Layers {
 public:
  // The table starts small and doubles with the keys (at most half full): fillings have few layers, and a
  // table sized for max_layers on every thread of the sort would cost megabytes each.
  explicit Layers(size_t max_layers) : max_(max_layers) { slots_.assign(16, Slot{}); }

  // False when a new key would pass max_layers.
  bool count(double key, std::uint32_t times = 1) {
    Slot* s = &find(key);
    if (s->bits == kEmpty) {
      if (used_ == max_) return false;
      if (2 * (used_ + 1) > slots_.size()) {
        grow();
        s = &find(key);
      }
      s->bits = std::bit_cast<std::uint64_t>(key);
      ++used_;
    }
    s->next += times;
    return true;
  }

  // From counts to the first output position of each key, highest key first.
  void assign_positions() {
    std::vector<double> keys;
    keys.reserve(used_);
    for (const Slot& s : slots_)
      if (s.bits != kEmpty) keys.push_back(std::bit_cast<double>(s.bits));
    std::sort(keys.begin(), keys.end(), std::greater<double>());
    std::uint32_t pos = 0;
    for (double k : keys) {
      Slot& s = find(k);
      const std::uint32_t c = s.next;
      s.next = pos;
      pos += c;
    }
  }

  // The keys counted, with their counts.
  template <class Visit>
  void for_each_key(Visit&& visit) const {
    for (const Slot& s : slots_)
      if (s.bits != kEmpty) visit(std::bit_cast<double>(s.bits), s.next);
  }
  // The first output position of a counted key's atoms (instead of its count).
  void start_at(double key, std::uint32_t pos) { find(key).next = pos; }

  std::uint32_t take_position(double key, std::uint32_t times = 1) {
    Slot& s = find(key);
    const std::uint32_t pos = s.next;
    s.next += times;
    return pos;
  }

 private:
  static constexpr std::uint64_t kEmpty = 0x7ff8dead0000beefull;
  struct Slot {
    std::uint64_t bits = kEmpty;
    std::uint32_t next = 0;
  };

  void grow() {
    std::vector<Slot> old(2 * slots_.size(), Slot{});
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    --shift_;
    for (const Slot& s : old)
      if (s.bits != kEmpty) find(std::bit_cast<double>(s.bits)) = s;
  }

  Slot& find(double key) {
    const auto bits = std::bit_cast<std::uint64_t>(key);
    size_t i = static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_);
    while (slots_[i].bits != kEmpty && slots_[i].bits != bits) i = (i + 1) & mask_;
    return slots_[i];
  }

  size_t max_;
  size_t used_ = 0;
  size_t mask_ = 15;
  int shift_ = 60;
  std::vector<Slot> slots_;
};

// Fillings put their atoms on few planes of constant z: a counting sort over those planes reads the keys in
// file order and costs O(n). It runs on `parts` consecutive ranges of the atoms at once: each range counts its
// own keys, then a key's atoms take their places range after range, so ties keep their file order.
bool order_by_layers(const double* z, size_t stride, size_t n, size_t max_layers, unsigned parts,
                     std::vector<std::uint32_t>& order) {
  if (max_layers == 0) return false;
  auto begin = [&](size_t t) { return n / parts * t + std::min<size_t>(t, n % parts); };
  std::vector<std::unique_ptr<Layers>> part(parts);
  const std::vector<char> counted = parallel_for(parts, parts, [&](size_t t) -> char {
    part[t] = std::make_unique<Layers>(max_layers);
    for (size_t i = begin(t); i < begin(t + 1); ++i)
      if (!part[t]->count(sort_key(z[i * stride]))) return 0;
    return 1;
  });
  if (std::find(counted.begin(), counted.end(), 0) != counted.end()) return false;
  Layers all(max_layers);
  for (const auto& p : part) {
    bool fits = true;
    p->for_each_key([&](double key, std::uint32_t count) { fits = fits && all.count(key, count); });
    if (!fits) return false;
  }
  all.assign_positions();
  for (const auto& p : part) {
    std::vector<std::pair<double, std::uint32_t>> keys;
    p->for_each_key([&](double key, std::uint32_t count) { keys.emplace_back(key, count); });
    for (const auto& [key, count] : keys) p->start_at(key, all.take_position(key, count));
  }
  parallel_for(parts, parts, [&](size_t t) -> char {
    for (size_t i = begin(t); i < begin(t + 1); ++i)
      order[part[t]->take_position(sort_key(z[i * stride]))] = static_cast<std::uint32_t>(i);
    return 1;
  });
  return true;
}

}  // namespace

std::vector<std::uint32_t> falling_z_order(const double* z, size_t stride, size_t n, size_t max_layers,
                                           unsigned threads) {
  std::vector<std::uint32_t> order(n);
  const unsigned parts = threads_for_work(threads, static_cast<double>(n), kLeastAtomsPerPart);
  if (order_by_layers(z, stride, n, max_layers, parts, order)) return order;
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [z, stride](std::uint32_t p, std::uint32_t q) {
                     return sort_key(z[p * stride]) > sort_key(z[q * stride]);
                   });
  return order;
}

}  // namespace tavex
