#include "core/threads.hpp"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace tavex {

unsigned default_thread_count() {
  unsigned n = std::thread::hardware_concurrency();
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const auto allowed = static_cast<unsigned>(CPU_COUNT(&set));
    if (allowed > 0) n = n == 0 ? allowed : std::min(n, allowed);
  }
  return std::clamp(n, 1u, kMostThreads);
}

unsigned resolve_thread_count(unsigned asked) {
  return asked != 0 ? std::min(asked, kMostThreads) : default_thread_count();
}

unsigned threads_for_work(unsigned threads, double work, double least) {
  const double worth = std::floor(work / least);
  if (!(worth >= 1.0)) return 1;
  return worth >= static_cast<double>(threads) ? std::max(threads, 1u) : static_cast<unsigned>(worth);
}

}  // namespace tavex
