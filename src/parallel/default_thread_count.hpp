#pragma once

namespace tavex {

// The number of threads a run uses when --threads is not given: the cores the
// process may run on (its affinity mask), bounded by
// std::thread::hardware_concurrency. At least 1.
unsigned default_thread_count();

// `asked` when it is not 0, else default_thread_count().
unsigned resolve_thread_count(unsigned asked);

}  // namespace tavex
