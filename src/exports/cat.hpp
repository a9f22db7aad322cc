#pragma once
// Concatenation by appending: g++ 12 warns falsely (-Wrestrict) on "literal" + std::string temporaries.
#include <string>

namespace tavex {

template <class... Parts>
std::string cat(const Parts&... parts) {
  std::string s;
  ((s += parts), ...);
  return s;
}

}  // namespace tavex
