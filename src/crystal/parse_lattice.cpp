/*
 * Turns the text of a --lattice option into a cell through lattice_from_parameters. Text without a
 * colon must hold six numbers; text with one is matched against the shorthand table, whose count
 * both checks the list and picks how the values fill a, b and c. A CrystalError raised on the way
 * is caught at the end and rethrown with the option and its text in front.
 */
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "crystal/crystal.hpp"

namespace tavex {

namespace {

const char* const kForms =
    "expected a,b,c,alpha,beta,gamma or cubic:a, tetragonal:a,c, hexagonal:a,c, orthorhombic:a,b,c";

struct Shorthand {
  std::string_view name;
  int count;
  std::string_view values;
};

constexpr Shorthand kShorthands[] = {
    {"cubic", 1, "a"}, {"tetragonal", 2, "a,c"}, {"hexagonal", 2, "a,c"}, {"orthorhombic", 3, "a,b,c"}};

// The comma-separated numbers of `list`; the error names the first word that is not one.
std::vector<double> numbers(std::string_view list) {
  std::vector<double> out;
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    // The last word runs to the end of the list. An empty word, as in "1,,2" or after a final
    // comma, is rejected below as not a number.
    const std::string_view word = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
    double x = 0.0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), x);
    const bool whole = ec == std::errc() && end == word.data() + word.size();
    // from_chars reports out-of-range values as errors: show them as what they are.
    if (!whole && !(ec == std::errc::result_out_of_range && end == word.data() + word.size()))
      throw CrystalError("'" + std::string(word) + "' is not a number");
    if (!whole) x = HUGE_VAL;
    out.push_back(x);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace

CrystalLattice parse_lattice(const std::string& spec) {
  // Empty text means cubic:1, the cell settle_crystal tests a point group against when no lattice
  // is given.
  if (spec.empty()) return lattice_from_parameters(1.0, 1.0, 1.0, 90.0, 90.0, 90.0);
  try {
    const std::string_view s(spec);
    const size_t colon = s.find(':');
    if (colon == std::string_view::npos) {
      const std::vector<double> v = numbers(s);
      if (v.size() != 6) throw CrystalError(kForms);
      return lattice_from_parameters(v[0], v[1], v[2], v[3], v[4], v[5]);
    }
    const std::string_view name = s.substr(0, colon);
    for (const Shorthand& sh : kShorthands) {
      if (name != sh.name) continue;
      const std::vector<double> v = numbers(s.substr(colon + 1));
      // This must come before the switch, which indexes v up to sh.count - 1.
      if (static_cast<int>(v.size()) != sh.count)
        throw CrystalError(std::string(sh.name) + " takes " + std::to_string(sh.count) + " value" +
                           (sh.count > 1 ? "s" : "") + " (" + std::string(sh.values) + "), found " +
                           std::to_string(v.size()));
      switch (sh.count) {
        case 1:
          return lattice_from_parameters(v[0], v[0], v[0], 90.0, 90.0, 90.0);
        case 2:
          // Two values are a and c, with b = a: hexagonal:3,5 gives edges 3, 3, 5 and gamma 120,
          // tetragonal:3,5 the same edges and gamma 90.
          return lattice_from_parameters(v[0], v[0], v[1], 90.0, 90.0, name == "hexagonal" ? 120.0 : 90.0);
        default:
          return lattice_from_parameters(v[0], v[1], v[2], 90.0, 90.0, 90.0);
      }
    }
    throw CrystalError("unknown lattice '" + std::string(name) + "', " + kForms);
  } catch (const CrystalError& e) {
    throw CrystalError("--lattice '" + spec + "': " + e.detail());
  }
}

}  // namespace tavex
