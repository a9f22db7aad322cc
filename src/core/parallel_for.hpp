#pragma once
// Parallel loop over an index range whose results come back in index order.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <vector>

#include "core/threads.hpp"

namespace tavex {

// Calls f(i) for every i in [0, n) on up to `threads` threads and returns the
// results as a vector indexed by i, so the result does not depend on the
// thread count or on the schedule. Indices are handed out in blocks of `grain`
// (at least 1). threads <= 1 runs the loop on the caller in index order. The
// first exception thrown by f is rethrown on the caller once every thread has
// stopped; the indices not yet started are then skipped.
template <class F>
auto parallel_for(size_t n, unsigned threads, F f, size_t grain = 1) -> std::vector<decltype(f(size_t{0}))> {
  using R = decltype(f(size_t{0}));
  std::vector<R> results(n);
  grain = std::max<size_t>(grain, 1);
  const size_t blocks = (n + grain - 1) / grain;
  const size_t workers = std::min<size_t>(threads == 0 ? 1 : threads, blocks);
  if (workers <= 1) {
    for (size_t i = 0; i < n; ++i) results[i] = f(i);
    return results;
  }
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex error_mutex;
  auto work = [&] {
    for (;;) {
      const size_t b = next.fetch_add(1);
      if (b >= blocks || failed.load()) return;
      try {
        for (size_t i = b * grain, e = std::min(n, i + grain); i < e; ++i) results[i] = f(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(error_mutex);
        if (!error) error = std::current_exception();
        failed.store(true);
        return;
      }
    }
  };
  run_on_threads(workers, work);
  if (error) std::rethrow_exception(error);
  return results;
}

}  // namespace tavex
