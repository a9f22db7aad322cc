#pragma once
// Old results let go of on threads of their own. Freeing a file's blocks can wait for the disk: ext4 mounted
// with `discard` trims them before unlink returns (0.4 to 1 ms a small file on a virtual disk, far more for a
// large one). A replaced result's old contents are unlinked at once but kept open, and the last close, which
// frees them, runs here while the run goes on.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tavex {

class FileReleaser {
 public:
  // threads: the most threads closing at once (started on the first file handed over, none before).
  explicit FileReleaser(unsigned threads = 4) : most_(threads == 0 ? 1 : threads) {}
  // Waits until every file handed over is closed.
  ~FileReleaser();
  FileReleaser(const FileReleaser&) = delete;
  FileReleaser& operator=(const FileReleaser&) = delete;

  // Takes the open descriptor fd (of a file already unlinked) and closes it on a releaser thread.
  void release(int fd);

 private:
  void run();

  size_t most_;
  std::deque<int> waiting_;
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> threads_;
};

}  // namespace tavex
