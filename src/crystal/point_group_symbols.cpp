/*
 * Copies the symbol of each group table entry into a list, in table order.
 */
#include "crystal/crystal.hpp"
#include "crystal/group_table.hpp"

namespace tavex {

std::vector<std::string> point_group_symbols() {
  std::vector<std::string> out;
  for (const auto& e : group_table::kGroups) out.emplace_back(e.symbol);
  return out;
}

}  // namespace tavex
