/*
 * Looks the symbol up in the group table, passes its generators through close_group and derives
 * the index matrices, so that miller[i] belongs to direct[i]. An unknown symbol throws an error
 * listing the known ones.
 */
#include "crystal/crystal.hpp"
#include "crystal/group_table.hpp"

namespace tavex {

PointGroup point_group(const std::string& symbol) {
  for (const auto& e : group_table::kGroups) {
    if (e.symbol != symbol) continue;
    PointGroup g;
    g.symbol = symbol;
    g.needs = group_table::needs_text(e.needs);
    g.direct = close_group(std::vector<IntMat3>(e.generators));
    for (const IntMat3& r : g.direct) g.miller.push_back(miller_action(r));
    return g;
  }
  std::string known;
  for (const std::string& s : point_group_symbols()) known += (known.empty() ? "" : " ") + s;
  throw CrystalError("--point-group '" + symbol + "': unknown symbol; known: " + known);
}

}  // namespace tavex
