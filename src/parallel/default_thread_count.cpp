/*
 * Bounds the hardware thread count by the affinity mask: a run pinned to 4 of 16 cores gets 4.
 */
#include "parallel/default_thread_count.hpp"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace tavex {

unsigned default_thread_count() {
  unsigned n = std::thread::hardware_concurrency();
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const auto allowed = static_cast<unsigned>(CPU_COUNT(&set));
    // hardware_concurrency may return 0 when unknown; the mask alone then decides.
    if (allowed > 0) n = n == 0 ? allowed : std::min(n, allowed);
  }
  return std::max(n, 1u);
}

unsigned resolve_thread_count(unsigned asked) { return asked != 0 ? asked : default_thread_count(); }

}  // namespace tavex
