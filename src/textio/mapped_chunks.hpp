#pragma once
// Chunks of text placed into a file, in chunk order, by the threads that formatted them. A write call into
// the page cache runs on one thread at a time per file (the kernel locks the file for it), so a large file
// written by one writer is as slow as that one core; through a shared mapping every thread copies its own
// chunk at once. The file's space is reserved ahead of the chunks (fallocate), so a full disk is an error of
// place(), never a fault while copying.
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "textio/out_file.hpp"

namespace tavex {

class MappedChunks {
 public:
  // Continues `out` (a replaced file, open) after what it holds so far; `expected`: a guess of the bytes
  // to come, to reserve space and address room in large steps; `threads`: how many will place chunks.
  // Returns nullptr when fewer than 4 threads would share it, the guess is below a megabyte, the file system cannot reserve space (no fallocate), the guess does not fit the free space, or
  // the file cannot be mapped: the caller then writes through `out` as usual, which reports a full disk as it
  // happens.
  static std::unique_ptr<MappedChunks> over(OutFile& out, double expected, unsigned threads);
  ~MappedChunks();
  MappedChunks(const MappedChunks&) = delete;
  MappedChunks& operator=(const MappedChunks&) = delete;

  // The text of chunk c (c = 0, 1, ... each once), from any thread: waits until chunk c - 1 has its place,
  // takes the next one and copies the text there. Throws FileError when space cannot be reserved (the file
  // is then cut short and every later place() throws too) or after abandon().
  void place(size_t c, std::string_view text);
  // Wakes every waiting place(), which throws: for a chunk that will never come (its formatting failed).
  void abandon();
  // After every placed chunk is copied: cuts the file at the end of the last one and hands it back to `out`,
  // which writes on from there. Throws FileError when the file cannot be cut.
  void finish();

 private:
  MappedChunks(OutFile& out, int fd, long long start);
  void grow(long long need);  // with mutex_ held

  OutFile& out_;
  int fd_;
  long long end_;        // where the next chunk goes
  long long reserved_;   // the file's length: space reserved up to here
  size_t mapped_ = 0;    // bytes of the file mapped at map_
  char* map_ = nullptr;
  size_t placed_ = 0;    // chunks that have their place
  bool failed_ = false;
  std::string why_;
  std::mutex mutex_;
  std::condition_variable turn_;
  std::shared_mutex remap_;  // copies share it; moving the mapping takes it alone
};

}  // namespace tavex
