// The page file around the script: what a title or the data can hold must stay inside its element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "test_support.hpp"
#include "io/errors.hpp"
#include "viewer/viewer.hpp"

namespace {

namespace fs = std::filesystem;

// Only `text` is lowercased, so `what` must be passed in lower case or its letters never match.
size_t count_ci(std::string text, const std::string& what) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Takes the first `open` and the first `close` after it. Without `open` it returns a marker that
// shows up in the failed comparison; without `close` the length is clamped and the rest of the
// text comes back.
std::string between(const std::string& text, const std::string& open, const std::string& close) {
  const size_t a = text.find(open);
  if (a == std::string::npos) return "<missing " + open + ">";
  const size_t b = text.find(close, a + open.size());
  return text.substr(a + open.size(), b - a - open.size());
}

TEST(ViewerPage, EscapesTextForItsPlace) {
  struct Case { std::string in, html, json; };
  const Case cases[] = {
      {"plain", "plain", "plain"},
      {"</script><b>", "&lt;/script&gt;&lt;b&gt;", "\\u003c/script>\\u003cb>"},
      {"\"q\" & 'a'", "&quot;q&quot; &amp; &#39;a&#39;", "\"q\" & 'a'"},
      {"<!--", "&lt;!--", "\\u003c!--"},
      {"a\xE2\x80\xA8" "b\xE2\x80\xA9", "a\xE2\x80\xA8" "b\xE2\x80\xA9", "a\\u2028b\\u2029"},
      {"\xC3\xA9\xE2\x80\xA6", "\xC3\xA9\xE2\x80\xA6", "\xC3\xA9\xE2\x80\xA6"},  // other UTF-8 untouched
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tavex::escape_html(c.in), c.html) << c.in;
    EXPECT_EQ(tavex::escape_script_json(c.in), c.json) << c.in;
  }
}

TEST(ViewerPage, HostileTitleAndDataStayInTheirElements) {
  if (!tavex::viewer_available()) GTEST_SKIP() << "built without the viewer bundle";
  const tavex::test::TempDir dir;
  const std::string title = "Au </script><script>alert(1)</script> \"x\" & 'y'";
  // In this raw string `\"` is JSON's own escape, so the data holds exactly the characters of
  // `title`.
  const std::string json = R"({"title":"Au </script><script>alert(1)</script> \"x\" & 'y'","v":[1,2]})";
  tavex::write_view_html(dir.path(), title, json);
  const std::string page = tavex::test::read_file(dir.path() / "out.view.html");

  // Only the data's and the script's own end tags; one <script> start for each.
  EXPECT_EQ(count_ci(page, "</script"), 2u);
  // The slash keeps end tags out of this count. The title holds one start tag, so a single
  // unescaped copy would raise it to 3.
  EXPECT_EQ(count_ci(page, "<script"), 2u);
  // Inside a script element, `<!--` followed by `<script` can make the HTML parser pass over the
  // next end tag.
  EXPECT_EQ(count_ci(page, "<!--"), 0u);
  EXPECT_EQ(between(page, "<title>", "</title>"), tavex::escape_html(title));
  EXPECT_EQ(between(page, "<h1 id=\"title\">", "</h1>"), tavex::escape_html(title));
  // The embedded data is the JSON itself once \u003c is read back as '<'.
  const std::string data = between(page, "<script type=\"application/json\" id=\"tavex-data\">", "</script>");
  std::string read_back;
  for (size_t at = 0; at < data.size();) {
    const bool escaped = data.compare(at, 6, "\\u003c") == 0;
    read_back += escaped ? '<' : data[at];
    at += escaped ? 6 : 1;
  }
  EXPECT_EQ(read_back, json);
  // No network: nothing loaded from elsewhere.
  EXPECT_EQ(count_ci(page, "<script src"), 0u);
  EXPECT_EQ(count_ci(page, "<link"), 0u);
}

TEST(ViewerPage, ReplacesThePageAndLeavesNoTemporaryFile) {
  if (!tavex::viewer_available()) GTEST_SKIP() << "built without the viewer bundle";
  const tavex::test::TempDir dir;
  tavex::write_view_html(dir.path(), "first", R"({"title":"first"})");
  tavex::write_view_html(dir.path(), "second", R"({"title":"second"})");
  const std::string page = tavex::test::read_file(dir.path() / "out.view.html");
  EXPECT_EQ(between(page, "<title>", "</title>"), "second");
  // The listing is taken after two writes, so a leftover from either would make it 2 or more.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ViewerPage, UnwritableDirectoryIsAFileErrorNamingThePage) {
  if (!tavex::viewer_available()) GTEST_SKIP() << "built without the viewer bundle";
  const tavex::test::TempDir dir;
  try {
    tavex::write_view_html(dir.path() / "no-such-dir", "t", "{}");
    // `FAIL` returns from the test at once, so the check after the handler runs only when a
    // `FileError` was caught.
    FAIL() << "wrote into a missing directory";
  } catch (const tavex::FileError& e) {
    EXPECT_NE(std::string(e.what()).find("out.view.html"), std::string::npos) << e.what();
  }
  // Also shows that the missing directory was not created along the way.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
