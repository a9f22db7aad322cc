#pragma once
// Texts written to a file in the order they are handed over, on a thread of the writer's own: a second file
// written at the same time as the caller's. The kernel copies into one file for one writer at a time, so two
// large files written by one thread take the time of both; by two threads, that of the larger.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "io/text_out.hpp"

namespace tavex {

class QueuedWriter {
 public:
  // Writes to `out`, which must outlive the writer; at most `most_waiting` texts wait (memory stays bounded).
  QueuedWriter(TextOut& out, size_t most_waiting);
  // Stops the thread; what is still queued is dropped (an exception is unwinding, or finish() ran).
  ~QueuedWriter();
  QueuedWriter(const QueuedWriter&) = delete;
  QueuedWriter& operator=(const QueuedWriter&) = delete;

  // Queues `text`, waiting while most_waiting texts wait. Returns a spare buffer (a written text's, cleared)
  // for the caller to reuse, or an empty string. Throws the writer's error (FileError) once a write failed.
  std::string push(std::string text);
  // Writes everything queued and stops the thread; rethrows a write failure.
  void finish();

 private:
  void run();

  TextOut& out_;
  size_t most_;
  std::deque<std::string> queue_;
  std::deque<std::string> spare_;
  bool stop_ = false;
  bool writing_ = false;
  std::exception_ptr error_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};

}  // namespace tavex
