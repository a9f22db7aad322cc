// Chunks placed into a file through a shared mapping, by many threads.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "parallel/ordered_chunks.hpp"
#include "test_support.hpp"
#include "textio/errors.hpp"
#include "textio/mapped_chunks.hpp"
#include "textio/out_file.hpp"

using namespace tavex;

namespace {

// Chunk c: a few bytes to a few megabytes, some empty, each naming itself.
std::string chunk_text(size_t c) {
  if (c % 17 == 5) return {};
  std::string s = "chunk " + std::to_string(c) + "\n";
  const size_t n = c % 23 == 0 ? (3u << 20) : (c * 7919) % 70000;
  s.append(n, static_cast<char>('a' + c % 26));
  return s + "\n";
}

}  // namespace

// Placed by 8 threads in whatever order they finish, with text before and after written as usual: the file
// holds the chunks in chunk order, whole, and nothing else, though it grew far past the first guess (moving
// the mapping several times).
TEST(MappedChunks, PlacesChunksInOrderFromAnyThread) {
  test::TempDir d;
  d.write("f.txt", "old\n");
  constexpr size_t kChunks = 400;
  std::string expected = "head\n";
  for (size_t c = 0; c < kChunks; ++c) expected += chunk_text(c);
  expected += "tail\n";
  ASSERT_GT(expected.size(), size_t{40} << 20);
  {
    OutFile out = OutFile::open(d.path() / "f.txt");
    out.put("head\n");
    const std::unique_ptr<MappedChunks> map = MappedChunks::over(out, 2 << 20, 8);
    ASSERT_NE(map, nullptr);
    ordered_chunks(
        kChunks, 8,
        [&](size_t c) {
          map->place(c, chunk_text(c));
          return 0;
        },
        [](size_t, int) {});
    map->finish();
    out.put("tail\n");
    out.close();
  }
  EXPECT_TRUE(d.read("f.txt") == expected);
  EXPECT_EQ(std::filesystem::file_size(d.path() / "f.txt"), expected.size());
}

// Too small a guess, too few threads, no file to map (a memory sink): written as usual instead.
TEST(MappedChunks, SmallGuessesAndMemoryAreNotMapped) {
  test::TempDir d;
  OutFile out = OutFile::open(d.path() / "f.txt");
  EXPECT_EQ(MappedChunks::over(out, 1000.0, 8), nullptr);
  EXPECT_EQ(MappedChunks::over(out, 1e8, 2), nullptr);
  OutFile memory;
  EXPECT_EQ(MappedChunks::over(memory, 1e8, 8), nullptr);
}

// A chunk that never comes (its formatting failed) must not leave the next one waiting for ever: abandon()
// wakes it with an error, and the failed run leaves the old file as it was.
TEST(MappedChunks, AbandonWakesTheWaitingChunks) {
  test::TempDir d;
  d.write("f.txt", "old\n");
  try {
    OutFile out = OutFile::open(d.path() / "f.txt");
    const std::unique_ptr<MappedChunks> map = MappedChunks::over(out, 4 << 20, 8);
    ASSERT_NE(map, nullptr);
    std::atomic<bool> threw{false};
    std::thread second([&] {
      try {
        map->place(1, "second\n");
      } catch (const FileError&) {
        threw = true;
      }
    });
    map->abandon();
    second.join();
    EXPECT_TRUE(threw);
    EXPECT_THROW(map->place(0, "first\n"), FileError);
    EXPECT_THROW(map->finish(), FileError);
    throw std::runtime_error("the run stops");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(d.read("f.txt"), "old\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.path()), {}), 1);
}

// A disk that fills while chunks are placed: the chunk that does not fit fails with the system's reason, so do
// those after it, and the old file stays (in a 3 MiB tmpfs of the test's own mount namespace: needs root).
TEST(MappedChunks, FullDiskIsAnErrorNotAFault) {
  if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "needs root for a small tmpfs";
  test::TempDir d;
  ASSERT_EQ(::mount("tavex-test", d.path().c_str(), "tmpfs", 0, "size=3072k"), 0);
  d.write("f.txt", "old\n");
  std::string failure;
  try {
    OutFile out = OutFile::open(d.path() / "f.txt");
    const std::unique_ptr<MappedChunks> map = MappedChunks::over(out, 1 << 20, 8);
    ASSERT_NE(map, nullptr);
    const std::string mb(1 << 20, 'x');
    size_t c = 0;
    try {
      for (; c < 8; ++c) map->place(c, mb);
    } catch (const FileError& e) {
      failure = e.what();
    }
    EXPECT_LT(c, 3u);
    EXPECT_THROW(map->place(c + 1, mb), FileError);
    throw std::runtime_error("the run stops");
  } catch (const std::runtime_error&) {
  }
  EXPECT_NE(failure.find("f.txt: write failed: No space left on device"), std::string::npos) << failure;
  EXPECT_EQ(d.read("f.txt"), "old\n");
  ::umount2(d.path().c_str(), MNT_DETACH);
}
