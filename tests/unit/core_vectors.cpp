// The 3-vector arithmetic every distance and normal of the files is computed with.
#include <gtest/gtest.h>

#include "tavex/vec3.hpp"

using namespace tavex;

TEST(Distance, EuclideanDistance) {
  const Vec3 a = {1.5, -2.0, 3.25};
  const Vec3 b = {2.5, 0.0, 1.25};
  EXPECT_EQ(distance(a, a), 0.0);
  EXPECT_EQ(distance(a, b), 3.0);
  EXPECT_EQ(distance(b, a), 3.0);
}

TEST(CrossProducts, RightHandedAndZeroForParallel) {
  struct Case {
    Vec3 a, b, c;
  } cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
      {{2, -1, 1}, {-4, 2, -2}, {0, 0, 0}},  // parallel
  };
  for (const auto& t : cases) {
    const Vec3 c = cross(t.a, t.b);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c[i], t.c[i]) << i;
  }
}
