#pragma once
// Chunks produced in parallel and consumed one by one in chunk order, with a
// bounded number of finished chunks waiting: the way a large file is formatted
// on every core and still written front to back with flat memory.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tavex {

// For c = 0 .. chunks-1: produce(c) runs on one of `threads` worker threads,
// consume(c, result) on the caller, in increasing c.
// At most `window` chunks (default 2 x threads) are produced but not yet
// consumed, so memory is bounded by window x the largest chunk. Threads wait
// on condition variables, never spin. threads <= 1: produce(c) then
// consume(c) on the caller, chunk after chunk. The first exception (of
// produce or consume) is rethrown on the caller after every thread stopped.
template <class Produce, class Consume>
void ordered_chunks(size_t chunks, unsigned threads, Produce produce, Consume consume, size_t window = 0) {
  using R = decltype(produce(size_t{0}));
  const size_t workers = std::min<size_t>(threads == 0 ? 1 : threads, chunks);
  if (workers <= 1) {
    for (size_t c = 0; c < chunks; ++c) consume(c, produce(c));
    return;
  }
  if (window == 0) window = 2 * workers;
  std::vector<std::optional<R>> slot(window);
  std::mutex m;
  std::condition_variable work_cv;  // a producer may start a chunk
  std::condition_variable done_cv;  // the next chunk to consume may be ready
  size_t next = 0;                  // the next chunk to produce
  size_t consumed = 0;              // chunks consumed so far
  bool stop = false;
  std::exception_ptr error;

  auto worker = [&] {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      work_cv.wait(lock, [&] { return stop || next >= chunks || next < consumed + window; });
      if (stop || next >= chunks) return;
      const size_t c = next++;
      lock.unlock();
      std::optional<R> r;
      std::exception_ptr e;
      try {
        r.emplace(produce(c));
      } catch (...) {
        e = std::current_exception();
      }
      lock.lock();
      if (e) {
        if (!error) error = e;
        stop = true;
        work_cv.notify_all();
        done_cv.notify_all();
        return;
      }
      slot[c % window] = std::move(r);
      if (c == consumed) done_cv.notify_all();
    }
  };

  std::vector<std::thread> pool;
  pool.reserve(workers);
  for (size_t t = 0; t < workers; ++t) pool.emplace_back(worker);
  {
    std::unique_lock<std::mutex> lock(m);
    while (consumed < chunks) {
      done_cv.wait(lock, [&] { return stop || slot[consumed % window].has_value(); });
      if (stop) break;
      R r = std::move(*slot[consumed % window]);
      slot[consumed % window].reset();
      const size_t c = consumed;
      lock.unlock();
      try {
        consume(c, std::move(r));
      } catch (...) {
        lock.lock();
        if (!error) error = std::current_exception();
        stop = true;
        work_cv.notify_all();
        break;
      }
      lock.lock();
      ++consumed;
      work_cv.notify_all();
    }
  }
  for (auto& t : pool) t.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace tavex
