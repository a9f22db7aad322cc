// The file-system helpers behind safe result files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "textio/errors.hpp"
#include "textio/out_file.hpp"
#include "textio/safe_files.hpp"

using namespace tavex;
namespace fs = std::filesystem;

// A link planted at the name a temporary file would take is neither opened nor
// followed: the next name is used, and the link and its target stay as they were.
TEST(SafeFiles, TemporaryFileNeverFollowsAPlantedLink) {
  test::TempDir d;
  d.write("victim.txt", "precious\n");
  std::vector<std::uint64_t> names = {0x1111, 0x1111, 0x2222};
  size_t next = 0;
  const auto source = [&] { return names[next++]; };
  fs::path first;
  const int fd0 = create_temporary(d.path(), "f.txt", first, source);  // learns the first name
  ASSERT_GE(fd0, 0);
  ::close(fd0);
  fs::remove(first);
  fs::create_symlink("victim.txt", first);

  fs::path p;
  const int fd = create_temporary(d.path(), "f.txt", p, source);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::write(fd, "new\n", 4), 4);
  ::close(fd);
  EXPECT_NE(p, first);
  EXPECT_EQ(p.filename().string(), ".f.txt.tavex-2222000000000000");
  EXPECT_TRUE(fs::is_symlink(first));
  EXPECT_EQ(d.read("victim.txt"), "precious\n");
  EXPECT_EQ(test::read_file(p), "new\n");
}

// A replaced file appears only when complete; a failure while it is written
// leaves the old file and no temporary.
TEST(SafeFiles, ReplacedFileAppearsWhenCompleteOrNotAtAll) {
  test::TempDir d;
  d.write("r.txt", "old\n");
  {
    OutFile o = OutFile::open(d / "r.txt");
    o.put("new\n");
    o.flush();
    EXPECT_EQ(d.read("r.txt"), "old\n");
  }
  EXPECT_EQ(d.read("r.txt"), "new\n");
  try {
    OutFile o = OutFile::open(d / "r.txt");
    o.put("half");
    o.flush();
    throw FileError("r.txt: stop");
  } catch (const FileError&) {
  }
  EXPECT_EQ(d.read("r.txt"), "new\n");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(d.path())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"r.txt"});
}

// Pieces larger than the buffer go to the file past it: mixed with small writes, in a file and in standard
// output's kind of stream alike, the text stays in the order it was put.
TEST(SafeFiles, LargePiecesKeepTheirPlace) {
  test::TempDir d;
  std::string expected;
  {
    OutFile o = OutFile::open(d / "mixed.txt");
    for (size_t piece : {3u, 70000u, 1u, 1u << 20, 5u, (1u << 21) + 7, 65535u, 65536u}) {
      std::string s(piece, static_cast<char>('a' + piece % 26));
      s.back() = '\n';
      o.put(s);
      o.put('|');
      expected += s + '|';
    }
  }
  EXPECT_EQ(d.read("mixed.txt"), expected);
}

TEST(SafeFiles, SameFileAfterLinks) {
  test::TempDir d;
  d.write("a", "x");
  d.write("b", "x");
  fs::create_symlink("a", d / "link");
  fs::create_hard_link(d / "a", d / "hard");
  EXPECT_TRUE(same_file(d / "link", d / "a"));
  EXPECT_TRUE(same_file(d / "hard", d / "link"));
  EXPECT_FALSE(same_file(d / "a", d / "b"));
  EXPECT_FALSE(same_file(d / "a", d / "missing"));
}

TEST(SafeFiles, LinkTargetFollowsChainsAndRefusesLoops) {
  test::TempDir d;
  fs::create_directory(d / "sub");
  d.write("sub/t.txt", "x");
  fs::create_symlink("t.txt", d / "sub/l1");
  fs::create_symlink("sub/l1", d / "l2");
  EXPECT_EQ(link_target(d / "l2", "l2"), d / "sub" / "t.txt");
  EXPECT_EQ(link_target(d / "sub/t.txt", "t"), d / "sub/t.txt");
  fs::create_symlink("loop", d / "loop");
  EXPECT_THROW(link_target(d / "loop", "loop"), FileError);
}

TEST(SafeFiles, RoomForALargeFile) {
  test::TempDir d;
  EXPECT_GT(free_space(d.path()), 0u);
  EXPECT_NO_THROW(ensure_room(d.path(), "x.dat", 1000, 60));
  EXPECT_THROW(ensure_room(d.path(), "x.dat", 1e300, 60), Stop);      // more bytes than any disk
  EXPECT_THROW(ensure_room(d.path(), "x.dat", 1e17, 1), Stop);        // beyond 2^53: cannot be counted
  EXPECT_THROW(ensure_room(d.path(), "x.dat", INFINITY, 60), Stop);
  try {
    ensure_room(d.path(), "x.dat", 1e15, 60);
    ADD_FAILURE() << "no stop";
  } catch (const Stop& s) {
    EXPECT_NE(s.text().find("x.dat: the run would write 1000000000000000 records, about 60000000000000000 bytes"),
              std::string::npos)
        << s.text();
  }
}

// The lock is refused while another open file description holds it, and free again after.
TEST(SafeFiles, RunLockIsExclusive) {
  test::TempDir d;
  d.write("Input_TAVEX.input", "t\n");
  {
    const RunLock first(d / "Input_TAVEX.input", "Input_TAVEX.input");
    EXPECT_THROW(RunLock(d / "Input_TAVEX.input", "Input_TAVEX.input"), FileError);
  }
  EXPECT_NO_THROW(RunLock(d / "Input_TAVEX.input", "Input_TAVEX.input"));
  EXPECT_NO_THROW(RunLock(d / "missing", "missing"));
}
