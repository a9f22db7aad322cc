#pragma once
// Memory faulted in ahead of the thread that writes it front to back: the
// pages of an array a serial step fills are made by the threads waiting on
// that step instead of by the step itself. Fresh pages cost their zeroing
// (and, in a virtual machine, the host's backing) at first touch.
#include <atomic>
#include <cstddef>

namespace tavex {

class PopulateAhead {
 public:
  // [base, base + bytes): memory taken (reserved) but not yet touched; bytes may be 0.
  PopulateAhead(void* base, size_t bytes) : base_(static_cast<char*>(base)), bytes_(bytes) {}

  // Faults in the pages of [base, base + min(upto, bytes)) not yet asked for, in steps of 2 MiB claimed
  // atomically, so any number of threads may call it at once; the contents are not changed (the kernel's
  // MADV_POPULATE_WRITE, no store of ours). A hint: where the kernel has no such request, nothing is done
  // and later calls return at once.
  void upto(size_t upto);

 private:
  char* base_;
  size_t bytes_;
  std::atomic<size_t> done_{0};  // bytes from base_ asked for so far
};

}  // namespace tavex
