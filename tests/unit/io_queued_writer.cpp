// A second file written on a thread of its own, in the order the texts are handed over.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "test_support.hpp"
#include "io/errors.hpp"
#include "io/result_file.hpp"
#include "io/queued_writer.hpp"

using namespace tavex;

namespace {

std::string text_of(size_t i) {
  return "text " + std::to_string(i) + "\n" + std::string((i * 7919) % 30000, static_cast<char>('a' + i % 26));
}

}  // namespace

// Many texts through a queue of three: the file holds them whole and in order, after what the caller wrote
// before the writer started; buffers handed back are empty and ready for reuse.
TEST(QueuedWriter, WritesEveryTextInOrder) {
  test::TempDir d;
  std::string expected = "head\n";
  {
    ResultFile out = ResultFile::open(d.path() / "f.txt");
    out.put("head\n");
    QueuedWriter writer(out, 3);
    size_t reused = 0;
    for (size_t i = 0; i < 2000; ++i) {
      expected += text_of(i);
      const std::string spare = writer.push(text_of(i));
      EXPECT_TRUE(spare.empty());
      if (spare.capacity() > 0) ++reused;
    }
    writer.finish();
    EXPECT_GT(reused, 0u);
    out.close();
  }
  EXPECT_TRUE(d.read("f.txt") == expected);
}

// A write that fails (a full disk) reaches the caller, at a later push or at finish, with the system's
// reason; the run then unwinds and the old file stays as it was (a 1 MiB tmpfs of the test's own mount
// namespace: needs root).
TEST(QueuedWriter, WriteFailureReachesTheCaller) {
  if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "needs root for a small tmpfs";
  test::TempDir d;
  ASSERT_EQ(::mount("tavex-test", d.path().c_str(), "tmpfs", 0, "size=1024k"), 0);
  d.write("f.txt", "old\n");
  std::string failure;
  try {
    ResultFile out = ResultFile::open(d.path() / "f.txt");
    QueuedWriter writer(out, 2);
    try {
      for (int i = 0; i < 40; ++i) writer.push(std::string(1 << 17, 'x'));  // 5 MiB in all
      writer.finish();
    } catch (const FileError& e) {
      failure = e.what();
    }
    throw std::runtime_error("the run stops");
  } catch (const std::runtime_error&) {
  }
  EXPECT_NE(failure.find("f.txt: write failed: No space left on device"), std::string::npos) << failure;
  EXPECT_EQ(d.read("f.txt"), "old\n");
  ::umount2(d.path().c_str(), MNT_DETACH);
}

// Left without finish() (an exception on its way), the writer stops its thread instead of waiting for ever.
TEST(QueuedWriter, StopsWhenLeftUnfinished) {
  test::TempDir d;
  try {
    ResultFile out = ResultFile::open(d.path() / "f.txt");
    QueuedWriter writer(out, 2);
    writer.push("a\n");
    writer.push("b\n");
    throw std::runtime_error("the run stops");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(std::filesystem::exists(d.path() / "f.txt"));
}
