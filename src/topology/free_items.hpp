#pragma once
// Free-format lines whose length is only known at run time: a fixed head of
// items followed by a list of integers. Same spacing rule as free_line.
#include <cstddef>

#include "textio/free_format.hpp"

namespace tavex::topology {

// The items of a free-format line without ending it.
template <class... Items>
void free_items(OutFile& out, const Items&... items) {
  ((out.put(' '), detail::put_item(out, items)), ...);
}

// n integers as free-format items, then the end of the line.
inline void free_ints_end(OutFile& out, const int* first, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    out.put(' ');
    put_int(out, first[k]);
  }
  out.put('\n');
}

}  // namespace tavex::topology
