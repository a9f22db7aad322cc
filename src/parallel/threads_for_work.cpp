/*
 * Grants one thread per full `least` of work, capped: work 250 with least 100 gives 2.
 */
#include <algorithm>
#include <cmath>

#include "parallel/default_thread_count.hpp"

namespace tavex {

unsigned threads_for_work(unsigned threads, double work, double least) {
  const double worth = std::floor(work / least);
  // Negated so that NaN also gives 1.
  if (!(worth >= 1.0)) return 1;
  return worth >= static_cast<double>(threads) ? std::max(threads, 1u) : static_cast<unsigned>(worth);
}

}  // namespace tavex
