// The parallel toolkit gives the serial result for any thread count, keeps the
// number of waiting chunks bounded and passes exceptions back to the caller.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/threads.hpp"
#include "core/ordered_chunks.hpp"
#include "core/parallel_for.hpp"

namespace tavex {
namespace {

// Uneven work per index, so threads finish out of order.
std::string work(size_t i) {
  std::string s;
  for (size_t r = 0; r < (i * 7919) % 97; ++r) s += std::to_string(i * r % 13);
  return std::to_string(i) + ":" + s + "\n";
}

TEST(ParallelToolkit, ResultsInIndexOrderForAnyThreadCount) {
  for (size_t n : {0u, 1u, 7u, 1000u}) {
    std::vector<std::string> serial;
    for (size_t i = 0; i < n; ++i) serial.push_back(work(i));
    for (unsigned threads : {1u, 2u, 15u})
      for (size_t grain : {1u, 16u}) EXPECT_EQ(parallel_for(n, threads, work, grain), serial) << n << " " << threads;
  }
}

TEST(ParallelToolkit, OrderedChunksConsumeInOrderWithBoundedWindow) {
  std::string serial;
  for (size_t c = 0; c < 500; ++c) serial += work(c);
  for (unsigned threads : {1u, 2u, 15u}) {
    std::atomic<long> produced{0};
    std::atomic<int> consuming{0};
    int most_consuming = 0;
    long consumed = 0, most_waiting = 0;
    std::string joined;
    std::vector<size_t> order;
    ordered_chunks(
        500, threads,
        [&](size_t c) {
          ++produced;
          return work(c);
        },
        [&](size_t c, std::string s) {
          // any thread may consume, never two at once
          most_consuming = std::max(most_consuming, ++consuming);
          std::this_thread::yield();
          order.push_back(c);
          ++consumed;
          most_waiting = std::max(most_waiting, produced.load() - consumed);
          joined += s;
          --consuming;
        },
        4);
    EXPECT_EQ(most_consuming, 1) << threads;
    EXPECT_EQ(joined, serial) << threads;
    for (size_t c = 0; c < order.size(); ++c) ASSERT_EQ(order[c], c);
    EXPECT_LE(most_waiting, 4) << threads;
  }
}

TEST(ParallelToolkit, ExceptionsReachTheCaller) {
  for (unsigned threads : {1u, 2u, 15u}) {
    auto throwing = [](size_t i) -> int {
      if (i == 37) throw std::runtime_error("index 37");
      return static_cast<int>(i);
    };
    EXPECT_THROW(parallel_for(100, threads, throwing), std::runtime_error);
    EXPECT_THROW(ordered_chunks(100, threads, throwing, [](size_t, int) {}), std::runtime_error);
    EXPECT_THROW(ordered_chunks(
                     100, threads, [](size_t i) { return static_cast<int>(i); },
                     [](size_t c, int) {
                       if (c == 50) throw std::runtime_error("consume 50");
                     }),
                 std::runtime_error);
  }
}

TEST(ParallelToolkit, DefaultThreadCountWithinTheMachine) {
  const unsigned n = default_thread_count();
  EXPECT_GE(n, 1u);
  if (std::thread::hardware_concurrency() > 0) {
    EXPECT_LE(n, std::thread::hardware_concurrency());
  }
  EXPECT_EQ(resolve_thread_count(3), 3u);
  EXPECT_EQ(resolve_thread_count(0), n);
  // Whatever is asked, no computation starts more than kMostThreads.
  EXPECT_EQ(resolve_thread_count(kMostThreads), kMostThreads);
  EXPECT_EQ(resolve_thread_count(kMostThreads + 1), kMostThreads);
  EXPECT_EQ(resolve_thread_count(4000000000u), kMostThreads);
  // Bounded by the affinity mask: two allowed cores give two threads.
  cpu_set_t saved, two;
  ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
  if (CPU_COUNT(&saved) < 3) GTEST_SKIP() << "needs three allowed cores";
  CPU_ZERO(&two);
  for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < 2; ++c)
    if (CPU_ISSET(c, &saved)) {
      CPU_SET(c, &two);
      ++taken;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof(two), &two), 0);
  const unsigned bounded = default_thread_count();
  ASSERT_EQ(sched_setaffinity(0, sizeof(saved), &saved), 0);
  EXPECT_EQ(bounded, 2u);
}

}  // namespace
}  // namespace tavex
