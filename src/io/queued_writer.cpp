#include "io/queued_writer.hpp"

#include <utility>

namespace tavex {

QueuedWriter::QueuedWriter(TextOut& out, size_t most_waiting)
    : out_(out), most_(most_waiting == 0 ? 1 : most_waiting), thread_([this] { run(); }) {}

QueuedWriter::~QueuedWriter() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void QueuedWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopped, nothing left
    std::string text = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    changed_.notify_all();  // room for the next text
    lock.unlock();
    std::exception_ptr failed;
    try {
      out_.put(text);
    } catch (...) {
      failed = std::current_exception();
    }
    text.clear();
    lock.lock();
    writing_ = false;
    if (spare_.size() < most_) spare_.push_back(std::move(text));
    if (failed) {
      error_ = failed;
      queue_.clear();
      changed_.notify_all();
      return;
    }
    changed_.notify_all();
  }
}

std::string QueuedWriter::push(std::string text) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return error_ || queue_.size() < most_; });
  if (error_) std::rethrow_exception(error_);
  queue_.push_back(std::move(text));
  std::string spare;
  if (!spare_.empty()) {
    spare = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  changed_.notify_all();
  return spare;
}

void QueuedWriter::finish() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return error_ || (queue_.empty() && !writing_); });
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
  if (error_) std::rethrow_exception(error_);
}

}  // namespace tavex
