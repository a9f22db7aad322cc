#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "tavex/crystal.hpp"
#include "tavex/inputs.hpp"

namespace tavex {

namespace {

Crystal settle_uncached(const std::string& lattice, const std::string& point_group_symbol) {
  Crystal c;
  if (!lattice.empty()) c.lattice = parse_lattice(lattice);
  if (!point_group_symbol.empty()) {
    c.group = point_group(point_group_symbol);
    if (c.lattice) {
      check_group_fits(*c.group, *c.lattice);
    } else {
      // Alone, the group acts on the integer normals: the cell they assume is cubic:1.
      try {
        check_group_fits(*c.group, parse_lattice(""));
      } catch (const CrystalError& e) {
        throw CrystalError(std::string(e.what()) + " (without --lattice the indices are those of cubic:1)");
      }
    }
  }
  return c;
}

// The last crystals settled, by their two texts: batches and thread pools settle the same few again and again, and
// parsing a cell and checking a group against it cost as much as a small construction's whole search. Only
// successes are kept (an error is found again, with its message); shared by every thread under one lock.
class SettledCrystals {
 public:
  std::shared_ptr<const Crystal> find(const std::string& lattice, const std::string& symbol) {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& e : entries_)
      if (e.lattice == lattice && e.symbol == symbol) return e.crystal;
    return nullptr;
  }
  void add(const std::string& lattice, const std::string& symbol, std::shared_ptr<const Crystal> crystal) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Entry e{lattice, symbol, std::move(crystal)};
    if (entries_.size() < kEntries) {
      entries_.push_back(std::move(e));
    } else {
      entries_[next_] = std::move(e);
      next_ = (next_ + 1) % kEntries;
    }
  }

 private:
  static constexpr size_t kEntries = 16;
  struct Entry {
    std::string lattice, symbol;
    std::shared_ptr<const Crystal> crystal;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
  size_t next_ = 0;
};

}  // namespace

Crystal settle_crystal(const std::string& lattice, const std::string& point_group_symbol) {
  static SettledCrystals settled;
  if (const std::shared_ptr<const Crystal> c = settled.find(lattice, point_group_symbol)) return *c;
  auto c = std::make_shared<const Crystal>(settle_uncached(lattice, point_group_symbol));
  settled.add(lattice, point_group_symbol, c);
  return *c;
}

}  // namespace tavex

namespace tavex {

void check_filling_lattice(const CrystalLattice& lat, const Control& control) {
  if (control.do_atomistic == 0) return;
  const int kind = control.lattice_kind;
  const bool cubic_kind = kind >= 1 && kind <= 4;
  if ((!cubic_kind || is_cubic(lat)) && (kind != 5 || is_hexagonal(lat))) return;
  std::ostringstream s;
  s.precision(10);
  s << "--lattice: type_lattice " << kind << " in Input_TAVEX.input fills with a "
    << (cubic_kind ? "cubic" : "hexagonal") << " lattice; the lattice is a = " << lat.a << ", b = " << lat.b
    << ", c = " << lat.c << ", alpha = " << lat.alpha << ", beta = " << lat.beta << ", gamma = " << lat.gamma;
  throw CrystalError(s.str());
}

}  // namespace tavex
