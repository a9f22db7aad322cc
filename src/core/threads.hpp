#pragma once
// How many threads a piece of work gets.

#include <cstddef>
#include <thread>
#include <vector>

namespace tavex {

// Runs work() on `workers` threads, the caller being one of them, and returns when every one has.
template <class Work>
void run_on_threads(size_t workers, Work&& work) {
  std::vector<std::thread> pool;
  pool.reserve(workers > 0 ? workers - 1 : 0);
  for (size_t t = 1; t < workers; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
}

// The most threads any computation starts, whatever is asked: beyond the cores of any machine TAVEX runs on,
// and a bound on what a request can make the program allocate.
inline constexpr unsigned kMostThreads = 1024;

// The number of threads used when none is asked for: the cores the process may run on (its affinity mask),
// bounded by std::thread::hardware_concurrency and kMostThreads. At least 1.
unsigned default_thread_count();

// `asked` when it is not 0, else default_thread_count(); never more than kMostThreads.
unsigned resolve_thread_count(unsigned asked);

// The threads worth starting for `work` units when each thread should get at least `least` of them: starting a
// thread costs tens of microseconds, more than a small search takes. Between 1 and `threads`.
unsigned threads_for_work(unsigned threads, double work, double least);

}  // namespace tavex
