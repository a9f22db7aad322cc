#include "io/file_releaser.hpp"

#include <unistd.h>

namespace tavex {

FileReleaser::~FileReleaser() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void FileReleaser::release(int fd) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    waiting_.push_back(fd);
    if (threads_.size() < most_) {
      try {
        threads_.emplace_back([this] { run(); });
      } catch (...) {
        if (threads_.empty()) {  // no thread to be had: closed here
          waiting_.pop_back();
          ::close(fd);
          return;
        }
      }
    }
  }
  changed_.notify_one();
}

void FileReleaser::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stop_ || !waiting_.empty(); });
    if (waiting_.empty()) return;  // stopped, everything closed
    const int fd = waiting_.front();
    waiting_.pop_front();
    lock.unlock();
    ::close(fd);  // an error here loses nothing: the file has no name left
    lock.lock();
  }
}

}  // namespace tavex
