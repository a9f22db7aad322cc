#include "core/populate_ahead.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

namespace tavex {

void PopulateAhead::upto(size_t upto) {
#ifdef MADV_POPULATE_WRITE
  constexpr std::uintptr_t kStep = std::uintptr_t{1} << 21;  // a large page
  constexpr std::uintptr_t kPage = 4096;
  upto = std::min(upto, bytes_);
  for (;;) {
    size_t from = done_.load(std::memory_order_relaxed);
    if (from >= upto) return;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(base_) + from;
    const size_t n = std::min(static_cast<size_t>(kStep - (at & (kStep - 1))), bytes_ - from);
    if (!done_.compare_exchange_weak(from, from + n, std::memory_order_relaxed)) continue;
    const std::uintptr_t page = at & ~(kPage - 1);
    if (::madvise(reinterpret_cast<void*>(page), n + (at - page), MADV_POPULATE_WRITE) != 0) {
      done_.store(bytes_, std::memory_order_relaxed);  // not offered here: the writer touches its own pages
      return;
    }
  }
#else
  (void)upto;
#endif
}

}  // namespace tavex
