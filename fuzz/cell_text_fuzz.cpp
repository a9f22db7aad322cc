// A unit cell's text: arbitrary bytes read as a POSCAR or an extended XYZ cell (parse_cell_text), then made into a
// structure and its filling lattice. An InputError or a UsageError is an expected outcome; any other exception or
// a structure whose atoms lie outside [0, 1) is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.hpp"
#include "tavex/errors.hpp"
#include "tavex/structures.hpp"

using namespace tavex;
using tavex::fuzz::broken;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const Structure s = structure_from_cell(parse_cell_text(text, "cell"), "cell", {});
    for (const Vec3& f : s.fractional)
      for (double x : f)
        if (!(x >= 0.0 && x < 1.0)) broken("a fractional coordinate outside [0, 1)");
    if (s.species.size() != s.fractional.size()) broken("one species per atom");
    structure_filling(s);
  } catch (const InputError&) {
  } catch (const UsageError&) {
  }
  return 0;
}
