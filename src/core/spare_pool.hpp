#pragma once
// Objects handed back after use and taken again by the next task: the buffers of chunks formatted in parallel
// keep their memory instead of being freed and faulted in anew for every chunk.
#include <mutex>
#include <utility>
#include <vector>

namespace tavex {

template <class T>
class SparePool {
 public:
  // A spare object, or a new default one when none is spare.
  T take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.empty()) return T{};
    T t = std::move(spare_.back());
    spare_.pop_back();
    return t;
  }
  void give(T t) {
    const std::lock_guard<std::mutex> lock(mutex_);
    spare_.push_back(std::move(t));
  }

 private:
  std::mutex mutex_;
  std::vector<T> spare_;
};

}  // namespace tavex
