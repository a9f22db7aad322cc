// The batch stream: lines read in chunks by whichever worker is free, each chunk's records computed by that worker,
// the chunks' output written in input order (or as they come) with a bound on the chunks in flight.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "batch/batch.hpp"
#include "core/threads.hpp"

namespace tavex {

namespace {

// Lines of a descriptor, each at most kMaxRecordBytes long: the buffer never holds more than one such line and one
// read, so a longer line is skipped (and said to be) without being held.
class LineReader {
 public:
  LineReader(int fd, std::string name) : fd_(fd), name_(std::move(name)), buf_(kMaxRecordBytes + kRead + 1) {}

  // The next line into `line` (its newline dropped); too_long: it was longer than kMaxRecordBytes (`line` is then
  // empty). False at the end of the input.
  bool next(std::string& line, bool& too_long) {
    too_long = false;
    line.clear();
    for (;;) {
      const char* from = buf_.data() + begin_;
      if (const void* nl = std::memchr(from, '\n', end_ - begin_)) {
        const size_t n = static_cast<size_t>(static_cast<const char*>(nl) - from);
        if (!too_long) line.assign(from, n);
        begin_ += n + 1;
        return true;
      }
      if (too_long || end_ - begin_ > kMaxRecordBytes) {
        too_long = true;  // dropped as it comes, up to its newline
        begin_ = end_ = 0;
      }
      if (eof_) {
        if (begin_ == end_ && !too_long) return false;
        if (!too_long) line.assign(from, end_ - begin_);
        begin_ = end_ = 0;
        return true;
      }
      fill();
    }
  }

 private:
  static constexpr size_t kRead = size_t{1} << 16;

  void fill() {
    if (begin_ > 0) {
      std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    for (;;) {
      const ssize_t got = ::read(fd_, buf_.data() + end_, std::min(kRead, buf_.size() - end_));
      if (got >= 0) {
        eof_ = got == 0;
        end_ += static_cast<size_t>(got);
        return;
      }
      if (errno != EINTR) throw BatchInputError(name_ + ": " + std::strerror(errno));
    }
  }

  int fd_;
  std::string name_;
  std::vector<char> buf_;
  size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
};

struct Item {
  long long line = 0;
  bool too_long = false;
  std::string text;
};

// Chunks are small at first, so that a short input still spreads over every thread, and at most this many
// records or input bytes, so that a slow record holds few others back.
constexpr size_t kChunkRecords = 16;
constexpr size_t kChunkBytes = size_t{1} << 16;
// Chunks read but not yet written, per thread: the bound on memory in flight.
constexpr long long kChunksPerThread = 8;

class Stream {
 public:
  Stream(int in, const std::string& in_name, TextOut& out, const BatchOptions& options, BatchCounts& counts,
         unsigned threads)
      : reader_(in, in_name), out_(out), options_(options), counts_(counts), threads_(threads),
        next_line_(options.first_line) {}

  void work() {
    try {
      std::vector<Item> chunk;
      std::string text;
      for (;;) {
        long long seq = 0;
        if (!take(chunk, seq)) return;
        text.clear();
        long long failed = 0;
        for (const Item& item : chunk) {
          RecordOutput r = item.too_long ? RecordOutput{failed_record(item.line, kTooLong), false}
                                         : run_record(item.text, item.line);
          text += r.line;
          text += '\n';
          failed += r.ok ? 0 : 1;
        }
        counts_.failed += failed;
        counts_.done += static_cast<long long>(chunk.size());
        give(seq, text);
      }
    } catch (...) {
      // The memory ran out between records: the run ends, as the command line's does.
      std::lock_guard lock(in_mutex_);
      fail(std::current_exception());
    }
  }

  void rethrow() {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  bool in_shard(long long line) const {
    return (line - 1) % options_.shard_count == options_.shard_index;
  }

  // The next chunk of lines and its sequence number; false at the end of the input or after an error.
  bool take(std::vector<Item>& chunk, long long& seq) {
    chunk.clear();
    std::unique_lock lock(in_mutex_);
    room_.wait(lock, [&] { return failed_ || seq_ - written_ < kChunksPerThread * threads_; });
    if (failed_ || ended_) return false;
    try {
      const size_t most = std::clamp<size_t>(static_cast<size_t>(taken_ / (kChunksPerThread * threads_)), 1,
                                             kChunkRecords);
      size_t bytes = 0;
      Item item;
      while (chunk.size() < most && bytes < kChunkBytes) {
        if (!reader_.next(item.text, item.too_long)) {
          ended_ = true;
          break;
        }
        item.line = next_line_++;
        if (!in_shard(item.line)) continue;
        bytes += item.text.size();
        chunk.push_back(std::move(item));
      }
    } catch (...) {
      fail(std::current_exception());
      return false;
    }
    if (chunk.empty()) return false;
    taken_ += static_cast<long long>(chunk.size());
    seq = seq_++;
    return true;
  }

  // Writes chunk `seq`'s text, or keeps it until the chunks before it are written.
  void give(long long seq, std::string& text) {
    long long released = 0;
    try {
      std::lock_guard lock(out_mutex_);
      if (options_.unordered) {
        out_.put(text);
        released = 1;
      } else {
        waiting_.emplace(seq, std::move(text));
        while (!waiting_.empty() && waiting_.begin()->first == next_write_) {
          out_.put(waiting_.begin()->second);
          waiting_.erase(waiting_.begin());
          ++next_write_;
          ++released;
        }
      }
      if (released > 0) out_.flush();
    } catch (...) {
      std::lock_guard lock(in_mutex_);
      fail(std::current_exception());
      return;
    }
    std::lock_guard lock(in_mutex_);
    written_ += released;
    room_.notify_all();
  }

  // The first error ends the run: every worker stops at its next chunk. The caller holds in_mutex_.
  void fail(std::exception_ptr e) {
    if (!error_) error_ = e;
    failed_ = true;
    room_.notify_all();
  }

  LineReader reader_;
  TextOut& out_;
  const BatchOptions& options_;
  BatchCounts& counts_;
  const long long threads_;

  std::mutex in_mutex_;  // the reader, the counts of chunks taken and written, the first error
  std::condition_variable room_;
  long long next_line_;
  long long taken_ = 0;  // records taken
  long long seq_ = 0;    // chunks taken
  long long written_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  std::exception_ptr error_;

  std::mutex out_mutex_;  // the output and the chunks waiting for their turn
  std::map<long long, std::string> waiting_;
  long long next_write_ = 0;
};

}  // namespace

void run_batch(int in, const std::string& in_name, TextOut& out, const BatchOptions& options, BatchCounts& counts) {
  const unsigned threads = resolve_thread_count(options.threads);
  Stream stream(in, in_name, out, options, counts, threads);
  run_on_threads(threads, [&] { stream.work(); });
  stream.rethrow();
  out.flush();
}

}  // namespace tavex
