// The file-system helpers behind safe result files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "io/errors.hpp"
#include "io/file_releaser.hpp"
#include "io/result_file.hpp"
#include "io/output_dir.hpp"
#include "io/safe_files.hpp"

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
    ResultFile o = ResultFile::open(d / "r.txt");
    o.put("new\n");
    o.flush();
    EXPECT_EQ(d.read("r.txt"), "old\n");
  }
  EXPECT_EQ(d.read("r.txt"), "new\n");
  try {
    ResultFile o = ResultFile::open(d / "r.txt");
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

namespace {
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace

// Under a free name a result has no name at all while it is written (not even a hidden one), appears complete
// when closed, and leaves nothing when the run stops first.
TEST(SafeFiles, NewResultHasNoNameUntilComplete) {
  test::TempDir d;
  {
    ResultFile o = ResultFile::open(d / "r.txt");
    o.put(std::string(3u << 20, 'x'));  // flushed in part before the close
    o.put("end\n");
    EXPECT_EQ(names_in(d.path()), std::vector<std::string>{});
    o.close();
  }
  EXPECT_EQ(names_in(d.path()), std::vector<std::string>{"r.txt"});
  EXPECT_EQ(d.read("r.txt"), std::string(3u << 20, 'x') + "end\n");
  try {
    ResultFile o = ResultFile::open(d / "s.txt");
    o.put(std::string(2u << 20, 'y'));
    throw FileError("s.txt: stop");
  } catch (const FileError&) {
  }
  EXPECT_EQ(names_in(d.path()), std::vector<std::string>{"r.txt"});
}

// What sits at the name when an unnamed result is named: nothing (linked by its descriptor, or through the
// descriptor directory), a file or a link planted meanwhile (replaced, the link's target untouched), a directory
// (refused, left as it was). When the file cannot be linked either way its contents take a named temporary: the
// same result. Every case leaves no other name behind.
TEST(SafeFiles, UnnamedResultTakesItsName) {
  struct Case {
    const char* what;
    std::function<void(const test::TempDir&)> plant;
    const char* fd_dir;
    bool by_descriptor;
    bool ok;
  };
  const std::string text = std::string((2u << 20) + 17, 'z') + "\n";  // more than one piece of the copy
  const std::vector<Case> cases = {
      {"free name", [](const test::TempDir&) {}, "/proc/self/fd", true, true},
      {"free name, through the descriptor directory", [](const test::TempDir&) {}, "/proc/self/fd", false, true},
      {"file planted", [](const test::TempDir& d) { d.write("r.txt", "planted\n"); }, "/proc/self/fd", true, true},
      {"link planted",
       [](const test::TempDir& d) {
         d.write("victim.txt", "precious\n");
         fs::create_symlink("victim.txt", d / "r.txt");
       },
       "/proc/self/fd", true, true},
      {"directory planted", [](const test::TempDir& d) { fs::create_directory(d / "r.txt"); }, "/proc/self/fd", true,
       false},
      {"no way to link", [](const test::TempDir&) {}, "/nonexistent-fd-dir", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir d;
    const int fd = open_unnamed(d.path());
    ASSERT_GE(fd, 0) << "this file system has no unnamed files";
    ASSERT_TRUE(write_all(fd, text.data(), text.size()));
    c.plant(d);
    const std::vector<std::string> before = names_in(d.path());
    const int r = link_unnamed(fd, d / "r.txt", c.fd_dir, c.by_descriptor);
    const int err = errno;
    ::close(fd);
    if (c.ok) {
      EXPECT_EQ(r, 0);
      EXPECT_FALSE(fs::is_symlink(d / "r.txt"));
      EXPECT_EQ(d.read("r.txt"), text);
      std::vector<std::string> expected = before;
      if (std::find(expected.begin(), expected.end(), "r.txt") == expected.end()) expected.push_back("r.txt");
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(names_in(d.path()), expected);
      if (d.exists("victim.txt")) {
        EXPECT_EQ(d.read("victim.txt"), "precious\n");
      }
    } else {
      EXPECT_EQ(r, -1);
      EXPECT_EQ(err, EISDIR);
      EXPECT_TRUE(fs::is_directory(d / "r.txt"));
      EXPECT_EQ(names_in(d.path()), before);
    }
  }
}

namespace {
size_t open_descriptors() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}
}  // namespace

// With a releaser the old contents of replaced results leave their names at once (only the results are left in
// the directory, a reader of an old file keeps reading it), and every one of them is closed by the time the
// releaser is gone: no descriptor is left open.
TEST(SafeFiles, OldContentsAreLetGoOfOnTheReleaser) {
  test::TempDir d;
  // Built by appending: g++ 12 warns falsely (-Wrestrict) on "literal" + std::string.
  const auto text = [](const char* head, int i, const char* tail) {
    std::string t = head;
    t += std::to_string(i);
    t += tail;
    return t;
  };
  for (int i = 0; i < 12; ++i) d.write(text("r", i, ".txt"), text("old ", i, "\n"));
  const int reader = ::open((d / "r0.txt").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  const size_t before = open_descriptors();
  {
    FileReleaser releaser(3);
    const OutputDir dir(d.path(), nullptr, &releaser);
    for (int i = 0; i < 12; ++i) {
      ResultFile o = dir.open(text("r", i, ".txt"));
      o.put(text("new ", i, "\n"));
      o.close();
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i) expected.push_back(text("r", i, ".txt"));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(d.path()), expected);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(d.read(text("r", i, ".txt")), text("new ", i, "\n"));
  }
  EXPECT_EQ(open_descriptors(), before);
  char old[16] = {};
  EXPECT_EQ(::pread(reader, old, sizeof old - 1, 0), 6);
  EXPECT_STREQ(old, "old 0\n");
  ::close(reader);
}

// Pieces of kDirectPiece bytes and more go past the buffer: mixed with small writes, into a result file and into
// memory alike, the text stays in the order it was put, and the byte written last (which a fixed-format field looks
// at) is known after either kind of piece.
TEST(SafeFiles, LargePiecesKeepTheirPlace) {
  test::TempDir d;
  ResultFile file = ResultFile::open(d / "mixed.txt");
  TextBuffer memory;
  std::string expected;
  for (size_t piece : {3u, 70000u, 1u, 1u << 20, 5u, (1u << 21) + 7, 65535u, 65536u}) {
    std::string s(piece, static_cast<char>('a' + piece % 26));
    s.back() = static_cast<char>('0' + piece % 10);
    for (TextOut* o : {static_cast<TextOut*>(&file), static_cast<TextOut*>(&memory)}) {
      o->put(s);
      EXPECT_EQ(o->last_char(), s.back()) << piece;
      o->put('|');
    }
    expected += s + '|';
  }
  file.close();
  EXPECT_EQ(d.read("mixed.txt"), expected);
  EXPECT_EQ(memory.take(), expected);
}

// replace_file puts a finished temporary in place of the target. Whatever the caller saw at open, and whatever sits
// at the target by then: a regular file is exchanged and its old contents removed (a reader holding it open keeps
// them), a directory is refused and stays with its contents, a link is replaced and its target left alone, a FIFO
// is replaced without being opened; no second name is left behind except the refused temporary.
TEST(SafeFiles, ReplaceFileExchangesOnlyARegularFile) {
  struct Case {
    const char* what;
    bool existing_regular;  // what the caller saw when it made the temporary
    std::function<void(const test::TempDir&)> plant;
    int result;
  } cases[] = {
      {"regular file", true, [](const test::TempDir& d) { d.write("t.dat", "old\n"); }, 0},
      {"nothing", false, [](const test::TempDir&) {}, 0},
      {"nothing any more", true, [](const test::TempDir&) {}, 0},
      {"directory", true,
       [](const test::TempDir& d) {
         fs::create_directory(d / "t.dat");
         d.write("t.dat/inside", "kept\n");
       },
       -1},
      {"link to a file", true,
       [](const test::TempDir& d) {
         d.write("victim.txt", "precious\n");
         fs::create_symlink("victim.txt", d / "t.dat");
       },
       0},
      {"link to a directory", false,
       [](const test::TempDir& d) {
         fs::create_directory(d / "victim");
         fs::create_symlink("victim", d / "t.dat");
       },
       0},
      {"FIFO", true, [](const test::TempDir& d) { ASSERT_EQ(::mkfifo((d / "t.dat").c_str(), 0644), 0); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir d;
    c.plant(d);
    const int reader = ::open((d / "t.dat").c_str(), O_RDONLY | O_NONBLOCK);
    d.write(".t.dat.tmp", "new\n");
    const int r = replace_file(d / ".t.dat.tmp", d / "t.dat", c.existing_regular);
    const int e = errno;
    EXPECT_EQ(r, c.result);
    if (c.result == 0) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(d / "t.dat")));
      EXPECT_EQ(d.read("t.dat"), "new\n");
      EXPECT_FALSE(fs::exists(fs::symlink_status(d / ".t.dat.tmp")));
    } else {
      EXPECT_EQ(e, EISDIR);
      EXPECT_TRUE(fs::is_directory(fs::symlink_status(d / "t.dat")));
      EXPECT_EQ(d.read("t.dat/inside"), "kept\n");
      EXPECT_EQ(d.read(".t.dat.tmp"), "new\n");
    }
    if (fs::exists(d / "victim.txt")) {
      EXPECT_EQ(d.read("victim.txt"), "precious\n");
    }
    if (fs::exists(d / "victim")) {
      EXPECT_TRUE(fs::is_empty(d / "victim"));
    }
    if (reader >= 0) {
      struct stat st {};
      ASSERT_EQ(::fstat(reader, &st), 0);
      if (std::string(c.what) == "regular file") {
        char buf[8] = {};
        EXPECT_EQ(::read(reader, buf, sizeof buf), 4);
        EXPECT_EQ(std::string(buf), "old\n");
        EXPECT_EQ(st.st_nlink, 0u);  // the old contents have no name left
      }
      ::close(reader);
    }
  }
}

// Writing over an existing result keeps its permission bits and leaves only the result under its one name.
TEST(SafeFiles, RewrittenResultKeepsItsBitsAndNoOtherName) {
  test::TempDir d;
  d.write("r.txt", "old\n");
  const fs::perms mine = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(d / "r.txt", mine);
  for (const char* text : {"new\n", "newer\n"}) {
    ResultFile o = ResultFile::open(d / "r.txt");
    o.put(text);
    o.close();
    EXPECT_EQ(d.read("r.txt"), text);
    EXPECT_EQ(fs::status(d / "r.txt").permissions(), mine);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(d.path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"r.txt"});
  }
}

// The identity of a file after links: a link and a hard link are the file; another file with the same
// contents is not; a missing name has none.
TEST(SafeFiles, SameFileAfterLinks) {
  test::TempDir d;
  d.write("a", "x");
  d.write("b", "x");
  fs::create_symlink("a", d / "link");
  fs::create_hard_link(d / "a", d / "hard");
  ASSERT_TRUE(file_identity(d / "a").has_value());
  EXPECT_EQ(file_identity(d / "link"), file_identity(d / "a"));
  EXPECT_EQ(file_identity(d / "hard"), file_identity(d / "link"));
  EXPECT_NE(file_identity(d / "a"), file_identity(d / "b"));
  EXPECT_FALSE(file_identity(d / "missing").has_value());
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

// A result whose name the start-of-run listing showed free is made without asking again; what was put at the
// name after the listing is still handled as at any other name: a file or a link is replaced (the link's target
// untouched), a directory refused and left as it was. A listing cut short by its limit vouches for no name.
TEST(SafeFiles, NameListedFreeButTakenMeanwhile) {
  struct Case {
    const char* what;
    std::function<void(const test::TempDir&)> plant;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"still free", [](const test::TempDir&) {}, true},
      {"file planted", [](const test::TempDir& d) { d.write("r.txt", "planted\n"); }, true},
      {"link planted", [](const test::TempDir& d) { fs::create_symlink("victim.txt", d / "r.txt"); }, true},
      {"directory planted", [](const test::TempDir& d) { fs::create_directory(d / "r.txt"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir d;
    d.write("victim.txt", "precious\n");
    const NameList listed = list_names(d.path());
    ASSERT_TRUE(listed.surely_free("r.txt"));
    EXPECT_FALSE(listed.surely_free("victim.txt"));
    const OutputDir dir(d.path(), nullptr, nullptr, listed);
    c.plant(d);
    const std::vector<std::string> before = names_in(d.path());
    bool refused = false;
    try {
      ResultFile o = dir.open("r.txt");
      o.put("result\n");
      o.close();
    } catch (const FileError& e) {
      refused = true;
      EXPECT_NE(std::string(e.what()).find("Is a directory"), std::string::npos) << e.what();
    }
    EXPECT_EQ(refused, !c.ok);
    EXPECT_EQ(d.read("victim.txt"), "precious\n");
    if (c.ok) {
      EXPECT_FALSE(fs::is_symlink(d / "r.txt"));
      EXPECT_EQ(d.read("r.txt"), "result\n");
      EXPECT_EQ(names_in(d.path()), (std::vector<std::string>{"r.txt", "victim.txt"}));
    } else {
      EXPECT_TRUE(fs::is_directory(d / "r.txt"));
      EXPECT_EQ(names_in(d.path()), before);
    }
  }
  test::TempDir crowded;
  for (const char* name : {"f0", "f1", "f2"}) crowded.write(name, "x");
  EXPECT_FALSE(list_names(crowded.path(), 4).surely_free("r.txt"));  // ".", ".." and three files
  EXPECT_TRUE(list_names(crowded.path(), 5).surely_free("r.txt"));
  EXPECT_FALSE(list_names(crowded / "missing").surely_free("r.txt"));
}
