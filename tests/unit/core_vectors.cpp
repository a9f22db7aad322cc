// Vector, 2 x 2 and plane-pair helpers.
#include <gtest/gtest.h>

#include <climits>

#include "core/linalg.hpp"
#include "io/errors.hpp"

using namespace tavex;

TEST(ModuleDiffVect, EuclideanDistance) {
  const double a[3] = {1.5, -2.0, 3.25};
  const double b[3] = {2.5, 0.0, 1.25};
  double d = -1.0;
  module_diff_vect(a, a, d);
  EXPECT_EQ(d, 0.0);
  module_diff_vect(a, b, d);
  EXPECT_EQ(d, 3.0);
}

TEST(CrossProducts, IntegerAndReal) {
  struct Case {
    int a[3], b[3], c[3];
  } cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
      {{2, -1, 1}, {-4, 2, -2}, {0, 0, 0}},  // parallel
  };
  for (const auto& t : cases) {
    int c[3] = {9, 9, 9};
    prod_vettore_int(t.a, t.b, c);
    double ar[3], br[3], cr[3];
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(c[i], t.c[i]);
      ar[i] = t.a[i];
      br[i] = t.b[i];
    }
    prod_vettore_real(ar, br, cr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cr[i], t.c[i]);
  }
  int c[3];
  const int a[3] = {0, INT_MAX, 0};
  const int b[3] = {0, 0, INT_MAX};
  prod_vettore_int(a, b, c);  // wraps like 32-bit integers instead of failing
  EXPECT_EQ(c[0], 1);
}

TEST(MatrixInv2, RegularAndSingular) {
  double B[2][2] = {{5, 5}, {5, 5}};
  bool s = false;
  const int Ai[2][2] = {{2, 1}, {1, 1}};
  matrix_inv2_int(Ai, B, s);
  EXPECT_FALSE(s);
  EXPECT_EQ(B[0][0], 1.0);
  EXPECT_EQ(B[0][1], -1.0);
  EXPECT_EQ(B[1][0], -1.0);
  EXPECT_EQ(B[1][1], 2.0);

  const int singular_i[2][2] = {{2, 4}, {1, 2}};
  matrix_inv2_int(singular_i, B, s);
  EXPECT_TRUE(s);
  for (auto& row : B)
    for (double x : row) EXPECT_EQ(x, 0.0) << "the integer version clears B";

  const double Ar[2][2] = {{0.0, 2.0}, {4.0, 0.0}};
  matrix_inv2_real(Ar, B, s);
  EXPECT_FALSE(s);
  EXPECT_EQ(B[0][1], 0.25);
  EXPECT_EQ(B[1][0], 0.5);
  const double singular_r[2][2] = {{1.0, 1.0}, {1.0, 1.0 + 1e-11}};
  matrix_inv2_real(singular_r, B, s);
  EXPECT_TRUE(s);
  EXPECT_EQ(B[0][1], 0.25) << "the real version leaves B as it was";
}

TEST(IntersectionPoint, SetsTheFirstWorkableCoordinateToZero) {
  struct Case {
    int a[3];
    double wa;
    int b[3];
    double wb;
    double p[3];
  } cases[] = {
      {{1, 0, 0}, 1.0, {0, 1, 0}, 2.0, {1, 2, 0}},    // z = 0
      {{1, 0, 0}, 1.0, {0, 0, 1}, 3.0, {1, 0, 3}},    // x, y singular: y = 0
      {{0, 1, 0}, 2.0, {0, 0, 2}, 1.5, {0, 2, 1.5}},  // only x = 0 works; w times |b| = 3
  };
  for (const auto& t : cases) {
    double p[3] = {7, 7, 7};
    intersection_point(t.a, t.wa, t.b, t.wb, p);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], t.p[i]) << i;
  }
  const int a[3] = {1, 1, 0};
  const int b[3] = {2, 2, 0};
  double p[3];
  try {
    intersection_point(a, 1.0, b, 2.0, p);
    FAIL() << "parallel planes must stop";
  } catch (const Stop& s) {
    EXPECT_EQ(s.text(), "VEDERE : sempre singolare ???");
  }
}
