// The sanitizer build also runs the assertions: the program's own and the
// standard library's bounds checks. Other builds skip this test.
#include <gtest/gtest.h>

#include <cassert>
#include <vector>

TEST(SanitizerBuild, AssertionsAreOn) {
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_DEATH({ assert(false && "assertions on"); }, "assertions on");
  std::vector<int> v(2, 0);
  volatile size_t i = 2;
  EXPECT_DEATH({ v[i] = 1; }, "");
#else
  GTEST_SKIP() << "only the sanitizer build runs assertions";
#endif
}
