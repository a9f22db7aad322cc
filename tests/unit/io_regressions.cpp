// Faults found by fuzzing and by the bad-input runs, kept so they stay mended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>

#include "io/errors.hpp"
#include "io/free_reader.hpp"

using namespace tavex;

// Standard input held open by a pipe or a terminal: a read must end as soon as
// its line has come in. Reading in whole chunks waited for the end of the stream,
// so the kind-5 prompt never went on after the user typed c.
TEST(FreeReaderRegression, StreamReadEndsWithItsLine) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::FILE* in = ::fdopen(fds[0], "rb");
  ASSERT_NE(in, nullptr);
  const std::string lines = "2.5d0 the rest of the line\n7\n";
  ASSERT_EQ(::write(fds[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));

  FreeReader r(in, "standard input");
  auto first = std::async(std::launch::async, [&] {
    double c = 0.0;
    int n = 0;
    r.read({FreeReader::finite_real(c, "c")});
    r.read({FreeReader::integer(n, "n")});
    return std::make_pair(c, n);
  });
  const bool done = first.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!done) ::close(fds[1]);  // unblocks the reader so the test ends
  ASSERT_TRUE(done) << "the read waited for more than its line";
  EXPECT_EQ(first.get(), std::make_pair(2.5, 7));

  // Closing the writer is the end of the stream: a read error naming the line.
  ::close(fds[1]);
  int n = 0;
  try {
    r.read({FreeReader::integer(n, "n")});
    ADD_FAILURE() << "no read error at the end of the stream";
  } catch (const FileError& e) {
    EXPECT_STREQ(e.what(), "tavex: standard input, line 3: expected an integer for n, found the end of the file");
  }
  std::fclose(in);
}
