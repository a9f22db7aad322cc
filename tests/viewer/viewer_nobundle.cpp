// The page writer of a build without node: it says what is missing and writes nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.hpp"
#include "textio/errors.hpp"
#include "viewer/viewer.hpp"

namespace {

TEST(ViewerWithoutBundle, RefusesNamingWhatIsMissing) {
  EXPECT_FALSE(tavex::viewer_available());
  const tavex::test::TempDir dir;
  try {
    tavex::write_view_html(dir.path(), "t", "{}");
    FAIL() << "wrote a page without a page script";
  } catch (const tavex::FileError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("out.view.html"), std::string::npos) << m;
    EXPECT_NE(m.find("node was not found"), std::string::npos) << m;
    EXPECT_NE(m.find("npm ci"), std::string::npos) << m;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
