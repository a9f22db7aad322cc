#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <vector>

#include "atomistic/atomistic_parts.hpp"

namespace tavex {

namespace {

// The value an atom is ordered by: 0 and -0 are one value, a NaN is the lowest.
double sort_key(double z) {
  if (std::isnan(z)) return -std::numeric_limits<double>::infinity();
  return z == 0.0 ? 0.0 : z;
}

// The distinct keys of the atoms, with their counts and then their next output
// position. A NaN pattern marks an empty slot: sort_key never gives one.
class Layers {
 public:
  // There are at most n keys.
  Layers(size_t max_layers, size_t n) : max_(max_layers) {
    size_t cap = 16;
    shift_ = 60;
    while (cap < 2 * std::min(max_layers, n)) {
      cap *= 2;
      --shift_;
    }
    slots_.assign(cap, Slot{});
    mask_ = cap - 1;
  }

  // False when a new key would pass max_layers.
  bool count(double key) {
    Slot& s = find(key);
    if (s.bits == kEmpty) {
      if (used_ == max_) return false;
      s.bits = std::bit_cast<std::uint64_t>(key);
      ++used_;
    }
    ++s.next;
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

  std::uint32_t take_position(double key) { return find(key).next++; }

 private:
  static constexpr std::uint64_t kEmpty = 0x7ff8dead0000beefull;
  struct Slot {
    std::uint64_t bits = kEmpty;
    std::uint32_t next = 0;
  };

  Slot& find(double key) {
    const auto bits = std::bit_cast<std::uint64_t>(key);
    size_t i = static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_);
    while (slots_[i].bits != kEmpty && slots_[i].bits != bits) i = (i + 1) & mask_;
    return slots_[i];
  }

  size_t max_;
  size_t used_ = 0;
  size_t mask_ = 0;
  int shift_ = 60;
  std::vector<Slot> slots_;
};

// Fillings put their atoms on few planes of constant z: a counting sort over
// those planes reads the keys in file order and costs O(n).
bool order_by_layers(const double* z, size_t stride, size_t n, size_t max_layers,
                     std::vector<std::uint32_t>& order) {
  if (max_layers == 0) return false;
  Layers layers(max_layers, n);
  for (size_t i = 0; i < n; ++i)
    if (!layers.count(sort_key(z[i * stride]))) return false;
  layers.assign_positions();
  for (size_t i = 0; i < n; ++i) 
    order[layers.take_position(sort_key(z[i * stride]))] = static_cast<std::uint32_t>(i);
  return true;
}

}  // namespace

std::vector<std::uint32_t> falling_z_order(const double* z, size_t stride, size_t n, size_t max_layers) {
  std::vector<std::uint32_t> order(n);
  if (order_by_layers(z, stride, n, max_layers, order)) return order;
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [z, stride](std::uint32_t p, std::uint32_t q) {
                     return sort_key(z[p * stride]) > sort_key(z[q * stride]);
                   });
  return order;
}

}  // namespace tavex
