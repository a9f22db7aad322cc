// Plane preparation: a plane is a copy of an earlier parallel one of its letter when the inside test of each
// passes the other's point (the search could not tell their corners apart), compared with earlier planes that are
// not copies themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tavex/planes.hpp"
#include "test_support.hpp"

using namespace tavex;
using test::PlaneSpec;

namespace {

std::vector<bool> copies_of(const std::vector<PlaneSpec>& specs) {
  Planes planes = test::make_planes(specs);
  prepare_planes(planes);
  std::vector<bool> out;
  for (const Plane& p : planes.planes) out.push_back(p.is_copy);
  return out;
}

}  // namespace

TEST(PreparePlanes, CopiesPassEachOthersInsideTest) {
  const double r2 = std::sqrt(2.0);
  struct Case {
    const char* what;
    std::vector<PlaneSpec> planes;
    std::vector<bool> copies;
  } cases[] = {
      {"an exact repeat", {{1, 0, 0, 1.0}, {1, 0, 0, 1.0}}, {false, true}},
      {"a multiple of the indices at the same w", {{1, 0, 0, 1.0}, {2, 0, 0, 1.0}}, {false, true}},
      {"within the slack (1e-9 along x)", {{1, 0, 0, 1.0}, {1, 0, 0, 1.0 + 0.5e-9}}, {false, true}},
      {"beyond the slack", {{1, 0, 0, 1.0}, {1, 0, 0, 1.0 + 2e-9}}, {false, false}},
      // (1 1 0) is tested along y, where a gap d of w is d sqrt 2.
      {"(1 1 0), 0.6e-9 apart: 0.85e-9 along y", {{1, 1, 0, 1.0}, {2, 2, 0, 1.0 + 0.6e-9}}, {false, true}},
      {"(1 1 0), 0.8e-9 apart: 1.13e-9 along y", {{1, 1, 0, 1.0}, {2, 2, 0, 1.0 + 0.8e-9}}, {false, false}},
      {"the same plane as S and as B", {{0, 0, 1, 1.0}, {0, 0, 1, 1.0, 'B'}}, {false, false}},
      {"opposite normals", {{0, 0, 1, 1.0}, {0, 0, -1, -1.0}}, {false, false}},
      // The third lies within the slack of the second only, which is a copy and not compared: no copy.
      {"compared with the earlier planes that are not copies",
       {{1, 0, 0, 1.0}, {1, 0, 0, 1.0 + 0.9e-9}, {1, 0, 0, 1.0 + 1.8e-9}}, {false, true, false}},
      {"a copy among other planes", {{1, 0, 0, 1.0}, {0, 1, 0, r2}, {1, 0, 0, 1.0}, {0, 1, 0, r2}}, {false, false, true, true}},
      // The slack grows with the size of the solid: 1e-9 times the decade of the largest w.
      {"within the slack at w = 1000", {{1, 0, 0, 1000.0}, {1, 0, 0, 1000.0 + 0.5e-6}}, {false, true}},
      {"beyond it at w = 1000", {{1, 0, 0, 1000.0}, {1, 0, 0, 1000.0 + 2e-6}}, {false, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(copies_of(c.planes), c.copies) << c.what;
}
