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
#include <vector>

#include "core/threads.hpp"

namespace tavex {

// For c = 0 .. chunks-1: produce(c) runs on one of `threads` threads (the
// caller is one of them) and consume(c, result) runs one at a time, in
// increasing c, each after the previous one returned, on whichever thread is
// free when chunk c is ready: no thread only waits to consume, so `threads`
// threads keep `threads` cores busy. A thread consumes before it produces more
// (the consumes are the serial part). At most `window` chunks (default
// 2 x threads) are produced but not yet consumed, so memory is bounded by
// window x the largest chunk. Threads wait on a condition variable, never
// spin. threads <= 1: produce(c) then consume(c) on the caller, chunk after
// chunk. The first exception (of produce or consume) is rethrown on the caller
// after every thread stopped.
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
  std::condition_variable room;  // the window has room again, or the work is over
  size_t next = 0;               // the next chunk to produce
  size_t consumed = 0;           // chunks consumed so far
  bool stop = false;
  std::exception_ptr error;

  auto caught = [](auto&& f) -> std::exception_ptr {
    try {
      f();
    } catch (...) {
      return std::current_exception();
    }
    return nullptr;
  };
  auto fail = [&](std::exception_ptr e) {  // the lock held: every thread stops
    if (!error) error = e;
    stop = true;
    room.notify_all();
  };
  auto worker = [&] {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      if (stop || consumed == chunks) return;
      // The next chunk's slot is emptied when a thread takes it and refilled only once it is consumed (no
      // chunk is produced a window ahead): a full slot here is a chunk no other thread consumes.
      std::optional<R>& ready = slot[consumed % window];
      if (ready.has_value()) {
        R r = std::move(*ready);
        ready.reset();
        const size_t c = consumed;
        lock.unlock();
        const std::exception_ptr e = caught([&] { consume(c, std::move(r)); });
        lock.lock();
        if (e) return fail(e);
        if (++consumed == chunks) room.notify_all();
        else room.notify_one();
        continue;
      }
      if (next < chunks && next < consumed + window) {
        const size_t c = next++;
        lock.unlock();
        std::optional<R> r;
        const std::exception_ptr e = caught([&] { r.emplace(produce(c)); });
        lock.lock();
        if (e) return fail(e);
        slot[c % window] = std::move(r);
        continue;
      }
      // Nothing to produce yet and the next chunk is on its way or being consumed: its producer or the
      // consuming thread goes on with it.
      room.wait(lock);
    }
  };

  run_on_threads(workers, worker);
  if (error) std::rethrow_exception(error);
}

}  // namespace tavex
