#include "textio/mapped_chunks.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "textio/errors.hpp"

namespace tavex {

namespace {

const long long kPage = ::sysconf(_SC_PAGESIZE);
// Below this a file is written as usual: a mapping would not pay for itself.
constexpr double kWorthMapping = 1 << 20;
// Faulting in and zeroing the mapped pages costs the kernel about twice the CPU of a write call: it pays only
// when enough threads share it (measured: slower than one writer on 2 threads, faster on 4 and more).
constexpr unsigned kMappingFrom = 4;
// Space is reserved in steps of at least this (or a quarter of what is reserved), address room for twice what
// is reserved.
constexpr long long kStep = 16ll << 20;

long long page_floor(long long x) { return x / kPage * kPage; }
long long page_ceil(long long x) { return page_floor(x + kPage - 1); }

// Reserves [from, to) of the file; its length becomes `to`. False with errno when it cannot.
bool reserve(int fd, long long from, long long to) {
  return ::fallocate(fd, 0, static_cast<off_t>(from), static_cast<off_t>(to - from)) == 0;
}

}  // namespace

std::unique_ptr<MappedChunks> MappedChunks::over(OutFile& out, double expected, unsigned threads) {
  if (threads < kMappingFrom) return nullptr;
  long long start = 0;
  const int fd = out.descriptor(start);
  if (fd < 0 || !(expected >= kWorthMapping) || expected > 1e15) return nullptr;
  std::unique_ptr<MappedChunks> m(new MappedChunks(out, fd, start));
  const long long want = page_ceil(start + static_cast<long long>(std::ceil(expected * 1.0625)));
  if (!reserve(fd, start, want)) {
    // No fallocate here, or too little room for the guess: the caller writes as usual from `start`.
    (void)::ftruncate(fd, static_cast<off_t>(start));
    return nullptr;
  }
  m->reserved_ = want;
  m->mapped_ = static_cast<size_t>(page_ceil(2 * want));
  void* p = ::mmap(nullptr, m->mapped_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    m->map_ = nullptr;
    (void)::ftruncate(fd, static_cast<off_t>(start));
    return nullptr;
  }
  m->map_ = static_cast<char*>(p);
  return m;
}

MappedChunks::MappedChunks(OutFile& out, int fd, long long start)
    : out_(out), fd_(fd), end_(start), reserved_(start) {}

MappedChunks::~MappedChunks() {
  if (map_) ::munmap(map_, mapped_);
}

void MappedChunks::grow(long long need) {
  long long want = std::max(need, reserved_ + std::max(kStep, reserved_ / 4));
  // Near a full disk the step may not fit where the text still does.
  if (!reserve(fd_, reserved_, want) && !(errno == ENOSPC && reserve(fd_, reserved_, want = page_ceil(need)))) {
    failed_ = true;
    why_ = out_.name() + ": write failed: " + std::strerror(errno);
    throw FileError(why_);
  }
  reserved_ = want;
  if (static_cast<size_t>(reserved_) <= mapped_) return;
  // Room for more: move the mapping while no copy runs.
  const std::unique_lock<std::shared_mutex> alone(remap_);
  const size_t bigger = static_cast<size_t>(page_ceil(2 * reserved_));
  void* p = ::mremap(map_, mapped_, bigger, MREMAP_MAYMOVE);
  if (p == MAP_FAILED) {
    failed_ = true;
    why_ = out_.name() + ": write failed: cannot map more of it: " + std::strerror(errno);
    throw FileError(why_);
  }
  map_ = static_cast<char*>(p);
  mapped_ = bigger;
}

void MappedChunks::place(size_t c, std::string_view text) {
  long long at = 0;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    turn_.wait(lock, [&] { return placed_ == c || failed_; });
    if (failed_) throw FileError(why_);
    at = end_;
    const long long need = at + static_cast<long long>(text.size());
    try {
      if (need > reserved_) grow(need);
    } catch (...) {
      turn_.notify_all();
      throw;
    }
    end_ = need;
    ++placed_;
  }
  turn_.notify_all();
  if (text.empty()) return;
  const std::shared_lock<std::shared_mutex> copying(remap_);
  std::memcpy(map_ + at, text.data(), text.size());
  // The pages stay in the page cache, dirty; only this process lets go of them, so its resident memory stays
  // that of its chunks, not of the file.
  const long long from = page_floor(at);
  const long long to = page_ceil(at + static_cast<long long>(text.size()));
  ::madvise(map_ + from, static_cast<size_t>(to - from), MADV_DONTNEED);
}

void MappedChunks::abandon() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!failed_) {
      failed_ = true;
      why_ = out_.name() + ": not written: an earlier part failed";
    }
  }
  turn_.notify_all();
}

void MappedChunks::finish() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (failed_) throw FileError(why_);
  ::munmap(map_, mapped_);
  map_ = nullptr;
  if (::ftruncate(fd_, static_cast<off_t>(end_)) != 0)
    throw FileError(out_.name() + ": write failed: " + std::strerror(errno));
  out_.continue_at(end_);
}

}  // namespace tavex
