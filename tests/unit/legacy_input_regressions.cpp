// Faults of the input stages found by the bad-input runs, kept so they stay mended.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "legacy/legacy.hpp"
#include "test_support.hpp"
#include "io/errors.hpp"

using namespace tavex;

// A mode-1 rewrite that cannot be written (read-only directory, full disk, a file
// size limit) named the hidden temporary file in its message; it must name the
// facet file, leave it as it was and leave no temporary file. A file size limit
// makes the write fail for root too.
TEST(InputRegression, FailedRewriteNamesTheFacetFileAndKeepsIt) {
  test::TempDir d;
  const std::string facets = "2\nS 1 0 0 w 1.0 x 0\nS 0 0 1 w 1.0 x -1\n";
  d.write("f.txt", facets);
  test::StageEnv env(d.path());
  Inputs v;
  v.control.facet_file = "f.txt";
  v.control.modulus_mode = 1;
  v.control.modulus_factor = 0.7;

  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit low = old;
  low.rlim_cur = 16;  // shorter than the rewritten file
  auto* const old_handler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
  std::string message = "(no error)";
  try {
    read_facet_file(env.dir, env.console, v);
  } catch (const FileError& e) {
    message = e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(message, "tavex: f.txt: cannot be rewritten: File too large");
  EXPECT_EQ(d.read("f.txt"), facets);
  for (const auto& e : std::filesystem::directory_iterator(d.path()))
    EXPECT_EQ(e.path().filename(), "f.txt") << "left behind: " << e.path();
}
