#pragma once

namespace tavex {

// The number of threads a run uses when --threads is not given: the cores the
// process may run on (its affinity mask), bounded by
// std::thread::hardware_concurrency. At least 1.
unsigned default_thread_count();

// `asked` when it is not 0, else default_thread_count().
unsigned resolve_thread_count(unsigned asked);

}  // namespace tavex

namespace tavex {

// The threads worth starting for `work` units when each thread should get at least `least` of them: starting a
// thread costs tens of microseconds, more than a small search takes. Between 1 and `threads`.
unsigned threads_for_work(unsigned threads, double work, double least);

}  // namespace tavex
