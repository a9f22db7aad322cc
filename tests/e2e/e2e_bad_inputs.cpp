// Bad input as users produce it (hand edits, old scripts, other programs): every
// case ends with its exact message and exit status, leaves the files it must and
// no others, and never changes the user's input files. A run killed in mode 1
// leaves the facet file either as it was or completely rewritten.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "test_support.hpp"
#include "io/free_format.hpp"
#include "io/result_file.hpp"

using namespace tavex::test;
namespace fs = std::filesystem;

namespace {

// Begins with its family count and a line end, two characters that some rows cut off with
// substr(2) to put another count before the same two family lines.
const std::string kCube = cube_facets();
// Padded with blanks to 50 characters: 5 of the name and 45 blanks.
const std::string kName = "f.txt" + std::string(45, ' ');  // as the messages show it

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every regular file in dir with its content (the directory's inputs before a
// run); a symbolic link is no input of its own (its target in dir is one).
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  // is_regular_file follows links, so the separate link test is what keeps a planted link out of
  // the map.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && !e.is_symlink()) files[e.path().filename().string()] = read_file(e.path());
  return files;
}

// Takes in hidden files, links and directories as well; sorted because directory order is
// unspecified and the lists are compared whole.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Starts the binary in dir with stdout and stderr to files (an empty path for
// stdout: closed). stdin_mode: 'p' a pipe whose write end is returned in stdin_fd
// (held open by the caller), 'c' closed, 'n' /dev/null, 'z' /dev/zero.
pid_t spawn(const fs::path& dir, char stdin_mode, int& stdin_fd, const fs::path& out, const fs::path& err) {
  // Returns the child's process id, or -1 when the pipe or the fork fails. In mode 'p' the caller
  // owns stdin_fd and must close it; in the other modes stdin_fd is left untouched.
  int fds[2] = {-1, -1};
  if (stdin_mode == 'p' && ::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child leaves through _exit, so it does not flush the test's copied buffers or run its
    // exit handlers. 126 stands for a failed chdir and 127 for a failed exec.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    // The child closes both pipe ends after the dup2; if it kept the write end, it would not see
    // the end of input when the parent closes its own.
    if (stdin_mode == 'p') {
      ::dup2(fds[0], 0);
      ::close(fds[0]);
      ::close(fds[1]);
    } else if (stdin_mode == 'c') {
      ::close(0);
    } else {
      const int n = ::open(stdin_mode == 'z' ? "/dev/zero" : "/dev/null", O_RDONLY);
      ::dup2(n, 0);
      ::close(n);
    }
    // With standard input closed, this open gets descriptor 0, the lowest free one. Copying it to
    // 2 and closing it leaves 0 closed again, as the mode asks; the output file below goes the
    // same way.
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(e, 2);
    ::close(e);
    if (out.empty()) {
      ::close(1);
    } else {
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(o, 1);
      ::close(o);
    }
    ::execl(TAVEX_BINARY, "tavex", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (stdin_mode == 'p') {
    ::close(fds[0]);
    // The write end stays open here, so the program waits at a prompt instead of finding the end
    // of the file.
    stdin_fd = fds[1];
  }
  return pid;
}

int wait_status(pid_t pid) {
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  // A death by signal is mapped to 128 plus its number, as a shell does: SIGKILL (9) gives 137,
  // which cannot be confused with the program's own 0, 1 or 2.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

// A run with standard input closed ('c') or /dev/zero ('z'); the outputs go to
// scratch files beside dir.
RunResult run_with_stdin(const fs::path& dir, char stdin_mode) {
  // Beside the directory rather than in it, so the files do not show up in names_in and do not
  // depend on the directory's permissions or size.
  const fs::path out = dir.string() + ".out", err = dir.string() + ".err";
  int unused = -1;
  const pid_t pid = spawn(dir, stdin_mode, unused, out, err);
  RunResult r;
  // Waiting comes before reading, so both files are complete.
  r.status = wait_status(pid);
  r.out = read_file(out);
  r.err = read_file(err);
  fs::remove(out);
  fs::remove(err);
  return r;
}

// Permission bits do not stop root from writing; such a run cannot test them.
bool read_only_dirs_bind() {
  // Tries to create a file in a directory without the write bit; a failure shows that the bits
  // bind for this user.
  TempDir d;
  fs::permissions(d.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const bool bind = ::open((d / "probe").c_str(), O_WRONLY | O_CREAT, 0644) == -1;
  // Write permission is given back so that the temporary directory can be removed.
  fs::permissions(d.path(), fs::perms::owner_all);
  return bind;
}

std::string control(int mode = 0, int atomistic = 0, int lattice = 1, double a = 1.0) {
  // Mode 1 gets the factor 0.7, so a rewrite changes the values in the facet file and cannot pass
  // unnoticed.
  return control_file("f.txt", mode, mode == 1 ? 0.7 : 1.0, atomistic, lattice, a);
}

struct Row {
  const char* what = "";
  std::optional<std::string> control = {};  // no value: no control file
  std::optional<std::string> facets = {};   // no value: no facet file
  std::function<void(const TempDir&)> setup = {};
  std::vector<std::string> args = {};  // command-line options (with standard input as text only)
  char stdin_mode = 't';  // 't' the text below, 'c' closed, 'z' /dev/zero
  std::string stdin_text = {};
  int status = 0;
  std::string err = {};                   // all of standard error
  bool err_is_start = false;              // err is only its beginning (the message goes on with the free space)
  std::vector<std::string> out_has = {};  // parts of standard output
  std::vector<std::string> out_lacks = {};
  bool only_inputs = false;  // no file at all may be created
  std::vector<std::string> present = {};
  std::vector<std::string> absent = {};
  std::vector<std::string> removed = {};  // files of the setup the run removes (the rest stays as it was)
  std::optional<std::string> facets_after = {};  // the complete mode-1 rewrite
  bool needs_permission_bits = false;
  int tmpfs_kib = 0;  // run in a file system of this size (a full disk)
};

// Mounts made by this test process stay in its own mount namespace (root only).
bool private_mounts() {
  // Held in a static, so the process leaves the shared mount namespace once. MS_PRIVATE with
  // MS_REC keeps later mounts from spreading back to the system.
  static const bool ok = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return ok;
}

// Faces - edges + vertices: the cube prints 6 - 12 + 8 == 2, and a solid without a vertex prints
// zeros.
const std::string kEulerEmpty = " HERE:\n 0  -  0  +  0   ==  0\n\n ***** ATTENTION ***** \n";
// Tells how far a run got: rows with a missing or empty control file expect it to be absent, and
// the row with mode 2 expects it to be printed.
const std::string kEchoEnd = "open module -> search name_file_facet -> change length -> recompile";
// Listed as present when the filling ran to its end, and as absent when the run stops before it.
const std::vector<std::string> kAtomFiles = {"temp.all-atoms.xyz", "out.atomistic-inside-gnuplot.xyz",
                                             "out.atomistic-plot.plt", "out.atomistic-cell.cls"};

std::vector<Row> rows() {
  const std::string mb(1u << 20, 'x');
  std::vector<Row> r;
  // The control file.
  r.push_back({.what = "no control file",
               .control = {},
               .facets = kCube,
               .status = 2,
               .err = "tavex: Input_TAVEX.input: cannot open for reading: No such file or directory\n",
               .out_has = {"Everything is read from the file «Input_TAVEX.input»"},
               .out_lacks = {kEchoEnd},
               .only_inputs = true});
  r.push_back({.what = "empty control file",
               .control = "",
               .facets = kCube,
               .status = 2,
               .err = "tavex: Input_TAVEX.input, line 1: expected a line, found the end of the file\n",
               .out_lacks = {kEchoEnd},
               .only_inputs = true});
  r.push_back({.what = "control file cut after line 4",
               .control = "t\nf.txt\n0 1.0\n0\n",
               .facets = kCube,
               .status = 2,
               .err = "tavex: Input_TAVEX.input, line 5: expected an integer for type_lattice, found the end of the "
                      "file\n",
               .only_inputs = true});
  r.push_back({.what = "control line cut before its second value",
               .control = "t\nf.txt\n0",
               .facets = kCube,
               .status = 2,
               .err = "tavex: Input_TAVEX.input, line 4: expected a finite real for factor_modulus, found the end "
                      "of the file\n",
               .only_inputs = true});
  r.push_back({.what = "a word for the mode",
               .control = "t\nf.txt\none 1.0\n0\n1\n1\n0\n1\n",
               .facets = kCube,
               .status = 2,
               .err = "tavex: Input_TAVEX.input, line 3: expected an integer for l_modulus_normals, found 'one'\n",
               .only_inputs = true});
  r.push_back({.what = "mode 2",
               .control = "t\nf.txt\n2 1.0\n0\n1\n1\n0\n1\n",
               .facets = kCube,
               .status = 1,
               .err = "STOP ERROR: l_modulus_normals = 0 or 1 in 'Input_TAVEX.input'\n",
               .out_has = {kEchoEnd},
               .out_lacks = {"==>"},
               .only_inputs = true});
  r.push_back({.what = "factor 0 in mode 1",
               .control = control_file("f.txt", 1, 0.0),
               .facets = kCube,
               .status = 1,
               .err = "STOP Error: factor_modulus MUST be > 0 in Input_TAVEX.input\n",
               .out_lacks = {"==>"},
               .only_inputs = true});
  r.push_back({.what = "a 1 MB title line and comment",
               .control = mb + "\n'f.txt' " + mb + "\n0 1.0\n0\n1\n1\n0\n1\n",
               .facets = "2\nS 1 0 0 w 1.0 x 0 " + mb + "\nS 0 0 1 w 1.0 x -1\n",
               .status = 0,
               .out_has = {"EULER WINS"}});
  r.push_back({.what = "a facet file name of 60 characters (its first 50 name another file)",
               .control = control_file(std::string(60, 'n')),
               .facets = {},
               .setup =
                   [](const TempDir& d) {
                     d.write(std::string(60, 'n'), kCube);
                     d.write(std::string(50, 'n'), "1\nS 1 0 0 w 1 x 1\n");
                   },
               .status = 0,
               .out_has = {" HERE:\n 6  -  12  +  8   ==  2\n"}});
  r.push_back({.what = "an unquoted facet file name with a slash",
               .control = "t\nsub/f.txt\n0 1.0\n0\n1\n1\n0\n1\n",
               .facets = {},
               .setup = [](const TempDir& d) { fs::create_directory(d / "sub"); d.write("sub/f.txt", kCube); },
               .status = 2,
               .err = "tavex: Input_TAVEX.input, line 2: expected the facet file name, found 'sub/f.txt' without "
                      "quotes: a name with a slash must be quoted\n",
               .only_inputs = true});
  r.push_back({.what = "a latin-1 facet file name",
               .control = control_file("f\xe9.txt"),
               .facets = {},
               .setup = [](const TempDir& d) { d.write("f\xe9.txt", kCube); },
               .status = 0,
               .out_has = {"-----> Input file for facet is « f\xe9.txt ", "EULER WINS"}});

  // The facet file: read errors (mode 1, so a rewrite would show).
  r.push_back({.what = "no facet file",
               .control = control(1),
               .facets = {},
               .status = 2,
               .err = "tavex: f.txt: cannot open for reading: No such file or directory\n",
               .out_has = {"==> the file ' " + kName + " ' will be OVERWRITTEN"},
               .only_inputs = true});
  r.push_back({.what = "facet file is a directory",
               .control = control(1),
               .facets = {},
               .setup = [](const TempDir& d) { fs::create_directory(d / "f.txt"); },
               .status = 2,
               .err = "tavex: f.txt: cannot open for reading: it is a directory\n",
               .only_inputs = true});
  r.push_back({.what = "an endless line: /dev/zero as the facet file",
               .control = control(1),
               .facets = {},
               .setup = [](const TempDir& d) { fs::create_symlink("/dev/zero", d / "f.txt"); },
               .status = 2,
               .err = "tavex: f.txt, line 1: the line is longer than 16777216 bytes (16 MiB): is this a text file?\n",
               .only_inputs = true});
  r.push_back({.what = "empty facet file",
               .control = control(1),
               .facets = "",
               .status = 2,
               .err = "tavex: f.txt, line 1: expected an integer for num_letti (the number of families), found the "
                      "end of the file\n",
               .only_inputs = true});
  r.push_back({.what = "family line cut after its marker",
               .control = control(1),
               .facets = "1\nS 1 0 0 w",
               .status = 2,
               .err = "tavex: f.txt, line 3: expected a finite real for the value of family 1, found the end of the "
                      "file\n",
               .only_inputs = true});
  r.push_back({.what = "a word for an index",
               .control = control(1),
               .facets = "1\nS 1 one 0 w 1 x 0\n",
               .status = 2,
               .err = "tavex: f.txt, line 2: expected an integer for k of family 1, found 'one'\n",
               .only_inputs = true});
  r.push_back({.what = "num_letti 2147483647 with 2 lines",
               .control = control(1),
               .facets = "2147483647\n" + kCube.substr(2),
               .status = 2,
               .err = "tavex: f.txt, line 4: expected a text for the type letter of family 3, found the end of the "
                      "file\n",
               .only_inputs = true});
  r.push_back({.what = "num_letti beyond 32 bits",
               .control = control(1),
               .facets = "2147483648\n" + kCube.substr(2),
               .status = 2,
               .err = "tavex: f.txt, line 1: expected an integer for num_letti (the number of families), found "
                      "'2147483648' (out of range)\n",
               .only_inputs = true});
  r.push_back({.what = "num_letti larger than the lines",
               .control = control(1),
               .facets = "5\n" + kCube.substr(2),
               .status = 2,
               .err = "tavex: f.txt, line 4: expected a text for the type letter of family 3, found the end of the "
                      "file\n",
               .only_inputs = true});
  r.push_back(
      {.what = "a 1 MB token for an index",
       .control = control(1),
       .facets = "1\nS " + mb + " 0 0 w 1 x 0\n",
       .status = 2,
       .err = "tavex: f.txt, line 2: expected an integer for h of family 1, found '" + std::string(40, 'x') + "...'\n",
       .only_inputs = true});
  r.push_back({.what = "non-UTF-8 bytes for an index",
               .control = control(1),
               .facets = "1\nS 1 0 \xff\xfe w 1 x 0\n",
               .status = 2,
               .err = "tavex: f.txt, line 2: expected an integer for l of family 1, found '\\xff\\xfe'\n",
               .only_inputs = true});

  // The facet file: stops (mode 1: the file must stay as it was).
  r.push_back({.what = "negative value",
               .control = control(1),
               .facets = "1\nS 1 0 0 w -0.5 x 0\n",
               .status = 1,
               .err = "",
               .out_has = {" ERROR : b or gamma MUST be positive or null: see file ' " + kName + " ' at line  2\n"},
               .only_inputs = true});
  r.push_back({.what = "non-UTF-8 type letter",
               .control = control(1),
               .facets = "1\n\xe9 1 0 0 w 1 x 0\n",
               .status = 1,
               .err = "STOP ERROR\n",
               .out_has = {" ERROR: write 'S' or 'B' in input file : see line  2\n"},
               .only_inputs = true});
  r.push_back({.what = "bad multiplicity code on a later line",
               .control = control(1),
               .facets = "2\nS 1 0 0 w 1 x 0\nS 1 1 1 w 1 x 3\n",
               .status = 1,
               .err = "",
               .out_has = {"ERROR : see file \"Wulff.input\" at line   3 after \"x n\" !!!!!!!!\n"},
               .only_inputs = true});

  // Solids without a closed shape; they are results, not failures.
  r.push_back({.what = "unbounded solid of 3 planes",
               .control = control(),
               .facets = "3\nS 1 0 0 w 1 x 1\nS 0 1 0 w 1 x 1\nS 0 0 1 w 1 x 1\n",
               .status = 0,
               // the answer to an open set is a note: standard output keeps its lines
               .err = "tavex: note: the planes leave the solid open along [-1 -1 -1]: add a family whose normal has a "
                      "component along it, e.g. {-1 -1 -1}\n",
               .out_has = {" HERE:\n 0  -  0  +  1   ==  1\n\n ***** ATTENTION ***** \n", "NORMAL END"},
               .present = {"out.vertices.dat", "out.AREAS.dat", "out.volume.dat"}});
  r.push_back({.what = "negative num_letti in mode 1",
               .control = control(1),
               .facets = "-5\nS 1 0 0 w 1 x 0\n",
               .status = 0,
               .err = "tavex: note: no plane bounds the solid: it is open in every direction (give families whose "
                      "normals surround the origin)\n",
               .out_has = {kEulerEmpty},
               .facets_after = " -5\n"});
  r.push_back({.what = "planes that exclude each other, atoms on",
               .control = control(0, 1),
               .facets = "4\nS 1 0 0 w 1 x 0\nS 0 1 0 w 1 x 0\nS 0 0 1 w 1 x 1\nB 0 0 1 w 2 x 1\n",
               .status = 0,
               // the planes of family 2 are those of family 1: named on every run
               .err = "tavex: note: f.txt, line 3: family 2 repeats planes given before (they add no vertex, but every "
                      "triple with them is still searched)\n",
               .out_has = {kEulerEmpty, "NORMAL END"},
               .present = kAtomFiles});

  // Output that cannot be written.
  r.push_back({.what = "an output path is a directory",
               .control = control(),
               .facets = kCube,
               .setup = [](const TempDir& d) { fs::create_directory(d / "out.normals-multiplicity.txt"); },
               .status = 2,
               .err = "tavex: out.normals-multiplicity.txt: cannot open for writing: Is a directory\n",
               .absent = {"temp.vertices-in.dat"}});
  r.push_back({.what = "a late output path is a directory",
               .control = control(),
               .facets = kCube,
               .setup = [](const TempDir& d) { fs::create_directory(d / "out.volume.dat"); },
               .status = 2,
               .err = "tavex: out.volume.dat: cannot open for writing: Is a directory\n",
               .present = {"out.AREAS.dat", "out.solid_by_points.xyz"},
               .absent = {"out.AR.dat"}});
  // The point cloud and its copy are written side by side: a failure of either leaves the old pair (an input of
  // the row, so checked unchanged).
  r.push_back({.what = "ordinato.txt is a directory",
               .control = control(),
               .facets = kCube,
               .setup =
                   [](const TempDir& d) {
                     d.write("out.solid_by_points.xyz", "old cloud\n");
                     fs::create_directory(d / "ordinato.txt");
                   },
               .status = 2,
               .err = "tavex: ordinato.txt: cannot open for writing: Is a directory\n",
               .present = {"out.AREAS.dat"},
               .absent = {"out.volume.dat"}});
  r.push_back({.what = "the point cloud and its copy would not fit",
               .control = control_file("f.txt", 0, 1.0, 0, 1, 1.0, 0, 3000),  // two 2.2 MB point clouds
               .facets = kCube,
               .setup =
                   [](const TempDir& d) {
                     d.write("out.solid_by_points.xyz", "old cloud\n");
                     d.write("ordinato.txt", "old copy\n");
                   },
               .status = 1,
               .err = "STOP out.solid_by_points.xyz and ordinato.txt: the run would write 72004 records, about "
                      "4392244 bytes, but the file system has ",
               .err_is_start = true,
               .present = {"out.AREAS.dat"},
               .absent = {"out.volume.dat"},
               .tmpfs_kib = 3072});
  // Whatever sits at an output name is replaced, never followed or opened.
  r.push_back({.what = "a link planted at an output name",
               .control = control(),
               .facets = kCube,
               .setup =
                   [](const TempDir& d) {
                     d.write("victim.txt", "not a result\n");
                     fs::create_symlink("victim.txt", d / "out.AREAS.dat");
                   },
               .status = 0,
               .out_has = {"NORMAL END"}});
  r.push_back({.what = "a FIFO at an output name",
               .control = control(),
               .facets = kCube,
               .setup = [](const TempDir& d) { ASSERT_EQ(::mkfifo((d / "temp.vertices-in.dat").c_str(), 0644), 0); },
               .status = 0,
               .out_has = {"NORMAL END"}});
  r.push_back({.what = "a dangling link at out.vertici_per_comsol.dat",
               .control = control(),
               .facets = kCube,
               .setup = [](const TempDir& d) { fs::create_symlink("planted.txt", d / "out.vertici_per_comsol.dat"); },
               .status = 0,
               .absent = {"planted.txt"}});
  r.push_back(
      {.what = "read-only directory",
       .control = control(),
       .facets = kCube,
       .setup = [](const TempDir& d) { fs::permissions(d.path(), fs::perms::owner_read | fs::perms::owner_exec); },
       .status = 2,
       .err = "tavex: out.normals-multiplicity.txt: cannot open for writing: Permission denied\n",
       .only_inputs = true,
       .needs_permission_bits = true});
  r.push_back(
      {.what = "read-only directory, mode 1",
       .control = control(1),
       .facets = kCube,
       .setup = [](const TempDir& d) { fs::permissions(d.path(), fs::perms::owner_read | fs::perms::owner_exec); },
       .status = 2,
       .err = "tavex: f.txt: cannot be rewritten: Permission denied\n",
       .only_inputs = true,
       .needs_permission_bits = true});

  // The atomistic settings and the one value from standard input.
  const std::string k5 = control(0, 1, 5);
  const std::vector<std::string> solid = {"out.AR.dat", "out.volume.dat"};
  const std::string eof_c = "tavex: standard input, line 1: expected a finite real for c, found the end of the file\n";
  r.push_back({.what = "kind 5, empty standard input",
               .control = k5,
               .facets = kCube,
               .status = 2,
               .err = eof_c,
               .out_has = {" Dammi spostamento c:\n"},
               .present = solid,
               .absent = kAtomFiles});
  r.push_back({.what = "kind 5, standard input closed",
               .control = k5,
               .facets = kCube,
               .stdin_mode = 'c',
               .status = 2,
               .err = eof_c,
               .out_has = {" Dammi spostamento c:\n"},
               .present = solid,
               .absent = kAtomFiles});
  r.push_back({.what = "kind 5, a word for c",
               .control = k5,
               .facets = kCube,
               .stdin_text = "abc 1.0\n",
               .status = 2,
               .err = "tavex: standard input, line 1: expected a finite real for c, found 'abc'\n",
               .present = solid,
               .absent = kAtomFiles});
  r.push_back({.what = "kind 5, a quoted number for c",
               .control = k5,
               .facets = kCube,
               .stdin_text = "'2.0'\n",
               .status = 2,
               .err = "tavex: standard input, line 1: expected a finite real for c, found the quoted text '2.0' (a "
                      "number is written without quotes)\n",
               .present = solid,
               .absent = kAtomFiles});
  r.push_back({.what = "kind 5, a slash for c",
               .control = k5,
               .facets = kCube,
               .stdin_text = "/\n",
               .status = 2,
               .err = "tavex: standard input, line 1: expected a finite real for c, found '/'\n",
               .present = solid,
               .absent = kAtomFiles});
  r.push_back({.what = "kind 5, an endless line for c",
               .control = k5,
               .facets = kCube,
               .stdin_mode = 'z',
               .status = 2,
               .err = "tavex: standard input, line 1: the line is longer than 16777216 bytes (16 MiB): is this a "
                      "text file?\n",
               .present = solid,
               .absent = kAtomFiles});
  r.push_back({.what = "lattice kind 7",
               .control = control(0, 1, 7),
               .facets = kCube,
               .status = 1,
               .err = "",
               .out_has = {" ERROR: type_lattice must be 1, 2, 3, 4 or 5 in «Input_TAVEX.input»\n"},
               .present = solid,
               .absent = kAtomFiles});
  r.push_back(
      {.what = "lattice constant 0",
       .control = control(0, 1, 1, 0.0),
       .facets = kCube,
       .status = 1,
       .err = "",
       .out_has = {" .... Handling atomistic cell ...\n ERROR: lattice_const MUST be > 0 in «Input_TAVEX.input»\n"},
       .present = solid,
       .absent = kAtomFiles});

  // Runaway output: estimated before the file is opened, nothing of it written.
  r.push_back({.what = "lattice constant 1e-300: cells that cannot be counted",
               .control = control(0, 1, 1, 1e-300),
               .facets = kCube,
               .status = 1,
               .err = "STOP temp.all-atoms.xyz: the lattice cells along axis 1 cannot be counted (the lattice lengths "
                      "are too small for the size of the solid, or not finite): the loops would not cover the solid\n",
               .present = solid,
               .absent = kAtomFiles});
  r.push_back({.what = "kind 5, c = 4.9e-324",
               .control = k5,
               .facets = kCube,
               .stdin_text = "4.9e-324\n",
               .status = 1,
               .err = "STOP temp.all-atoms.xyz: the lattice cells along axis 3 cannot be counted (the lattice lengths "
                      "are too small for the size of the solid, or not finite): the loops would not cover the solid\n",
               .present = solid,
               .absent = kAtomFiles});
  r.push_back({.what = "kind 5, c = 1e-8 on a small disk",
               .control = k5,
               .facets = kCube,
               .stdin_text = "1e-8\n",
               .status = 1,
               .err = "STOP temp.all-atoms.xyz: the run would write 7200000108 records, about 460800006912 bytes, but "
                      "the file system has ",
               .err_is_start = true,
               .present = solid,
               .absent = kAtomFiles,
               .tmpfs_kib = 3072});
  r.push_back({.what = "2000000000 points per edge",
               .control = control_file("f.txt", 0, 1.0, 0, 1, 1.0, 0, 2000000000),
               .facets = kCube,
               .status = 1,
               .err = "STOP out.solid_by_points.xyz and ordinato.txt: the run would write 48000000004 records, about "
                      "2928000000244 bytes, but the file system has ",
               .err_is_start = true,
               .present = {"out.AREAS.dat"},
               .absent = {"out.solid_by_points.xyz", "ordinato.txt", "out.volume.dat"}});
  {
    std::string facets = "21\nS 0 0 1 w 1 x -1\n", notes;
    for (int f = 2; f <= 21; ++f) {
      facets += "S 1 0 0 w 1 x 0\n";
      if (f > 2)
        notes += "tavex: note: f.txt, line " + std::to_string(f + 1) + ": family " + std::to_string(f) +
                 " repeats planes given before (they add no vertex, but every triple with them is still searched)\n";
    }
    r.push_back({.what = "20 copies of one family on a small disk",
                 .control = control(),
                 .facets = facets,
                 .status = 1,
                 .err = notes + "STOP temp.vertices-in.dat and temp.vertices-out.dat: the run would write 88560 "
                                "records, about 6819120 bytes, but the file system has ",
                 .err_is_start = true,
                 .present = {"out.normals-multiplicity.txt"},
                 .absent = {"temp.vertices-in.dat", "temp.vertices-out.dat", "out.vertices.dat"},
                 .tmpfs_kib = 3072});
  }

  // An input that is also a result file of the run.
  r.push_back({.what = "the facet file is out.AREAS.dat",
               .control = control_file("out.AREAS.dat", 1, 0.7),
               .facets = {},
               .setup = [](const TempDir& d) { d.write("out.AREAS.dat", kCube); },
               .status = 1,
               .err = "STOP Input_TAVEX.input, line 2: the facet file 'out.AREAS.dat' is the result file out.AREAS.dat "
                      "of this run (the same file): the run would overwrite it; give the facets another name\n",
               .only_inputs = true});
  r.push_back({.what = "the control file is a link to out.volume.dat",
               .control = {},
               .facets = kCube,
               .setup =
                   [](const TempDir& d) {
                     d.write("out.volume.dat", control());
                     fs::create_symlink("out.volume.dat", d / "Input_TAVEX.input");
                   },
               .status = 1,
               .err = "STOP Input_TAVEX.input: the control file is the result file out.volume.dat of this run (the "
                      "same file): the run would overwrite it\n",
               .only_inputs = true});
  // Cells and options whose values the construction cannot take.
  r.push_back({.what = "a cell whose metric is not finite",
               .control = control(),
               .facets = kCube,
               .args = {"--lattice", "cubic:1e200"},
               .status = 2,
               .err = "tavex: --lattice 'cubic:1e200': the cell's lengths a = 1e+200, b = 1e+200, c = 1e+200 are too "
                      "large or too small: its metric (a_i . a_j) or its reciprocal vectors are not finite numbers\n",
               .only_inputs = true});
  r.push_back({.what = "a cell too flat for its reciprocal vectors",
               .control = control(),
               .facets = kCube,
               .args = {"--lattice", "1,1,1,0.00001,90,90"},
               .status = 2,
               .err = "tavex: --lattice '1,1,1,0.00001,90,90': the angles alpha = 1e-05, beta = 90, gamma = 90 close "
                      "no cell (the metric tensor is not positive definite)\n",
               .only_inputs = true});
  r.push_back({.what = "a thread count far beyond the work",
               .control = control(0, 1, 3, 0.5),
               .facets = kCube,
               .args = {"--threads", "1000000000"},
               .status = 0,
               .err = "tavex: note: --threads 1000000000: at most 1024 threads are used\n",
               .out_has = {"EULER WINS", "NORMAL END"},
               .present = kAtomFiles});
  r.push_back({.what = "a plane a hair beyond the cube's face, at the inside test's slack",
               .control = control(),
               .facets = "3\nS 1 0 0 w 1.0 x 0\nS 0 0 1 w 1.0 x -1\nS 1 0 0 w 1.000000001 x 1\n",
               .status = 0,
               .err = "tavex: note: f.txt, line 4: family 3 repeats planes given before (they add no vertex, but every "
                      "triple with them is still searched)\n",
               .out_has = {" HERE:\n 6  -  12  +  8   ==  2\n"}});
  r.push_back({.what = "-C names a missing directory",
               .control = control(),
               .facets = kCube,
               .args = {"-C", "no-such-dir"},
               .status = 2,
               .err = "tavex: -C no-such-dir: no such directory\n",
               .only_inputs = true});
  r.push_back({.what = "-C names a file",
               .control = control(),
               .facets = kCube,
               .args = {"-C", "f.txt"},
               .status = 2,
               .err = "tavex: -C f.txt: not a directory\n",
               .only_inputs = true});
  r.push_back({.what = "-C names a directory without a control file",
               .control = control(),
               .facets = kCube,
               .setup = [](const TempDir& d) { fs::create_directory(d / "runs"); },
               .args = {"-C", "runs"},
               .status = 2,
               .err = "tavex: -C runs: the directory holds no control file Input_TAVEX.input\n",
               .only_inputs = true});
  r.push_back({.what = "hidden temporaries that killed runs left",
               .control = control(),
               .facets = kCube,
               .setup =
                   [](const TempDir& d) {
                     d.write(".out.AREAS.dat.tavex-0123456789abcdef", std::string(1000, 'x'));
                     d.write(".ordinato.txt.tavex-fedcba9876543210", std::string(24, 'y'));
                   },
               .status = 0,
               .err = "tavex: note: removed 2 hidden temporaries of killed runs (1024 bytes)\n",
               .out_has = {"EULER WINS"},
               .removed = {".out.AREAS.dat.tavex-0123456789abcdef", ".ordinato.txt.tavex-fedcba9876543210"}});
  r.push_back({.what = "no family at all",
               .control = control(),
               .facets = "0\n",
               .status = 0,
               .err = "tavex: note: no plane bounds the solid: it is open in every direction (give families whose "
                      "normals surround the origin)\n",
               .out_has = {kEulerEmpty},
               .absent = {"temp.areas.vertexrandom"}});
  r.push_back({.what = "a value whose planes are not finite",
               .control = control(),
               .facets = "3\nS 1 0 0 w 1.0 x 0\nS 0 0 1 w 1.0 x -1\nS 3 3 3 w 1e308 x 1\n",
               .status = 1,
               .err = "STOP f.txt, line 4: family 3: the value 1e+308 is too large: its planes' right-hand sides "
                      "(w |n|) or the points where they meet would not be finite numbers\n",
               .only_inputs = true});
  return r;
}

}  // namespace

TEST(BadInputs, EachEndsWithItsMessageStatusAndFiles) {
  const bool permission_bits = read_only_dirs_bind();
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.what);
    if (row.needs_permission_bits && !permission_bits) continue;  // root: see "an output path is a directory"
    if (row.tmpfs_kib > 0 && !private_mounts()) continue;          // needs root
    TempDir d;
    if (row.tmpfs_kib > 0) {
      const std::string size = "size=" + std::to_string(row.tmpfs_kib) + "k";
      ASSERT_EQ(::mount("tavex-test", d.path().c_str(), "tmpfs", 0, size.c_str()), 0);
    }
    if (row.control) d.write("Input_TAVEX.input", *row.control);
    if (row.facets) d.write("f.txt", *row.facets);
    if (row.setup) row.setup(d);
    const std::map<std::string, std::string> inputs = snapshot(d.path());
    const std::vector<std::string> all_before = names_in(d.path());

    const RunResult r =
        row.stdin_mode == 't' ? run_tavex(d.path(), row.stdin_text, row.args) : run_with_stdin(d.path(), row.stdin_mode);
    fs::permissions(d.path(), fs::perms::owner_all);

    EXPECT_EQ(r.status, row.status) << r.err;
    if (row.err_is_start)
      EXPECT_EQ(r.err.substr(0, row.err.size()), row.err);
    else
      EXPECT_EQ(r.err, row.err);
    for (const auto& part : row.out_has)
      EXPECT_TRUE(contains(r.out, part)) << "missing: " << part << "\n" << r.out.substr(0, 4000);
    for (const auto& part : row.out_lacks) EXPECT_FALSE(contains(r.out, part)) << "present: " << part;
    if (row.status != 0) {
      EXPECT_FALSE(contains(r.out, "NORMAL END"));
    }

    // Nothing lost: every input as it was, or the complete mode-1 rewrite.
    for (const auto& [name, content] : inputs) {
      if (std::find(row.removed.begin(), row.removed.end(), name) != row.removed.end()) {
        EXPECT_FALSE(d.exists(name)) << name;
        continue;
      }
      ASSERT_TRUE(d.exists(name)) << name;
      if (name == "f.txt" && row.facets_after)
        EXPECT_EQ(d.read(name), *row.facets_after);
      else
        EXPECT_TRUE(d.read(name) == content) << name << " was changed";
    }
    if (row.only_inputs) {
      EXPECT_EQ(names_in(d.path()), all_before);
    }
    for (const auto& f : row.present) EXPECT_TRUE(d.exists(f)) << f;
    for (const auto& f : row.absent) EXPECT_FALSE(d.exists(f)) << f;
    for (const auto& name : names_in(d.path())) EXPECT_NE(name[0], '.') << "left behind: " << name;
    if (row.tmpfs_kib > 0) ::umount2(d.path().c_str(), MNT_DETACH);
  }
}

namespace {

// The rewrite of a facet file of code-1 families "S h k l" in mode 1 with factor f.
std::string rewritten(const std::vector<std::array<int, 3>>& families, double f) {
  tavex::TextBuffer o;
  tavex::free_line(o, static_cast<int>(families.size()));
  for (const auto& n : families) {
    const double h = n[0], k = n[1], l = n[2];
    tavex::free_line(o, 'S', n[0], n[1], n[2], " w ", f / std::sqrt(h * h + k * k + l * l), " x ", 1);
  }
  return o.take();
}

std::string facet_file(const std::vector<std::array<int, 3>>& families) {
  // Writes w as 1.0, a value that differs from the rewrite's and so shows which version a file
  // holds.
  std::string s = std::to_string(families.size()) + "\n";
  for (const auto& n : families)
    s += "S " + std::to_string(n[0]) + " " + std::to_string(n[1]) + " " + std::to_string(n[2]) + " w 1.0 x 1\n";
  return s;
}

// 0 stands for a missing file, so a file that vanished counts as changed.
ino_t inode_of(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// Killed while it waits for c (kind 5), long after the rewrite: the facet file is
// the complete new one and no temporary file is left.
TEST(BadInputs, KillAtTheKind5PromptKeepsTheCompleteRewrite) {
  TempDir d;
  const std::vector<std::array<int, 3>> families = {{1, 0, 0},  {0, 1, 0},  {0, 0, 1},
                                                    {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
  // Mode 1 with the filling on and lattice kind 5: the run rewrites the facets first and much
  // later asks for c.
  d.write("Input_TAVEX.input", control_file("f.txt", 1, 0.7, 1, 5, 1.0));
  d.write("f.txt", facet_file(families));
  const fs::path out = d.path().string() + ".out", err = d.path().string() + ".err";
  int in = -1;
  const pid_t pid = spawn(d.path(), 'p', in, out, err);
  ASSERT_GT(pid, 0);
  bool prompted = false;
  // 18000 waits of 10 ms are 180 seconds; the loop ends as soon as the prompt is in the output
  // file.
  for (int k = 0; k < 18000 && !prompted; ++k) {  // up to three minutes (sanitizer builds on a busy machine are slow)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    prompted = contains(read_file(out), "Dammi spostamento c:");
  }
  ::kill(pid, SIGKILL);
  // 137 shows that the run was still waiting when it was killed and had not ended by itself.
  EXPECT_EQ(wait_status(pid), 128 + SIGKILL);
  ::close(in);
  // Removed before the assertion below, which would leave the test and skip the cleanup.
  fs::remove(out);
  fs::remove(err);
  ASSERT_TRUE(prompted);
  // Each normal has length 1, so w is 0.7, whose nearest double prints as 0.69999999999999996 with
  // 17 digits.
  EXPECT_EQ(d.read("f.txt"),
            " 6\n S 1 0 0  w  0.69999999999999996  x  1\n S 0 1 0  w  0.69999999999999996  x  1\n"
            " S 0 0 1  w  0.69999999999999996  x  1\n S -1 0 0  w  0.69999999999999996  x  1\n"
            " S 0 -1 0  w  0.69999999999999996  x  1\n S 0 0 -1  w  0.69999999999999996  x  1\n");
  // Ties the helper to the literal text above; the tests that follow rely on the helper alone.
  EXPECT_EQ(d.read("f.txt"), rewritten(families, 0.7));
  for (const auto& name : names_in(d.path())) EXPECT_NE(name[0], '.') << "left behind: " << name;
}

// Killed at any moment of a large mode-1 run (before, during or after the
// rewrite): the facet file is the original or the complete rewrite, never a part.
TEST(BadInputs, KillAtAnyMomentLeavesTheOriginalOrTheCompleteRewrite) {
  // 41 * 81 * 20 = 66420 families, enough to make the rewrite last. Since l starts at 1, no normal
  // is zero and the division by |n| holds.
  std::vector<std::array<int, 3>> families;
  for (int h = -20; h <= 20; ++h)
    for (int k = -40; k <= 40; ++k)
      for (int l = 1; l <= 20; ++l) families.push_back({h, k, l});
  const std::string original = facet_file(families);
  const std::string complete = rewritten(families, 0.7);

  // Time of the rewrite in one run: a rename gives the file a new inode (a write
  // in place would show as a change of size).
  auto start_run = [&](TempDir& d, ino_t& inode) {
    d.write("Input_TAVEX.input", control_file("f.txt", 1, 0.7));
    d.write("f.txt", original);
    // Read before the program starts, so a later difference can come from the run alone.
    inode = inode_of(d / "f.txt");
    int unused = -1;
    return spawn(d.path(), 'n', unused, d.path().string() + ".out", d.path().string() + ".err");
  };
  // Works for a run that has already ended too: until wait_status collects it, its process id
  // stays reserved and the signal cannot hit another process.
  auto end_run = [](TempDir& d, pid_t pid) {
    ::kill(pid, SIGKILL);
    wait_status(pid);
    fs::remove(d.path().string() + ".out");
    fs::remove(d.path().string() + ".err");
  };
  std::chrono::microseconds rewrite_time{0};
  {
    TempDir d;
    ino_t first = 0;
    // The clock starts before the input files are written, so the measured time includes that work
    // and the start of the process.
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = start_run(d, first);
    auto unchanged = [&] {
      // The error code keeps file_size from throwing if the file cannot be read at that moment.
      std::error_code ec;
      return inode_of(d / "f.txt") == first && fs::file_size(d / "f.txt", ec) == original.size();
    };
    // Polls every 200 microseconds and gives up after 60 seconds; the comparison with the complete
    // text then fails.
    while (unchanged() && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(60))
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    rewrite_time = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    end_run(d, pid);
    // The run is killed right after the change was seen, so the new file must already be complete
    // at its first appearance.
    ASSERT_EQ(d.read("f.txt"), complete);
  }

  int originals = 0;  // the kill right after the rewrite is the run above
  // In twelfths of the measured time: step 0 kills at once, step 12 near the rewrite and step 16
  // at four thirds of it, so the kills fall on both sides.
  for (int step = 0; step <= 16; ++step) {
    SCOPED_TRACE(step);
    TempDir d;
    ino_t unused = 0;
    const pid_t pid = start_run(d, unused);
    std::this_thread::sleep_for(rewrite_time * step / 12);
    end_run(d, pid);
    const std::string now = d.read("f.txt");
    // Reports just the size, as the text itself runs to tens of thousands of lines.
    EXPECT_TRUE(now == original || now == complete) << "a partial facet file of " << now.size() << " bytes";
    originals += now == original;
    // A killed run may leave hidden temporary files (of the rewrite or of any
    // result), never a visible one.
    for (const auto& name : names_in(d.path()))
      EXPECT_TRUE(name == "Input_TAVEX.input" || name == "f.txt" || name.starts_with("out.") ||
                  name.starts_with("temp.") ||
                  (name.starts_with(".") && name.find(".tavex-") != std::string::npos))
          << "left behind: " << name;
  }
  // If not a single run kept the original, the kills all came too late and the time before the
  // rewrite was not tested.
  EXPECT_GT(originals, 0);
}

// Closed standard streams must not hand their descriptors to result files (console
// text once landed in out.vertici_per_comsol.dat), and a standard output that
// cannot take the text is a write error, not a success.
TEST(BadInputs, StandardOutputClosedOrFull) {
  TempDir d;
  d.write("Input_TAVEX.input", control());
  d.write("f.txt", kCube);
  const fs::path err = d.path().string() + ".err";
  int unused = -1;
  // Standard input and output are both closed, so descriptors 0 and 1 are free and the next files
  // opened could receive them.
  EXPECT_EQ(wait_status(spawn(d.path(), 'c', unused, "", err)), 0) << read_file(err);
  // Empty is the expected content here, so stray console text would show at once.
  EXPECT_EQ(d.read("out.vertici_per_comsol.dat"), "");
  for (const auto& name : names_in(d.path())) EXPECT_FALSE(contains(d.read(name), "WELCOME TO")) << name;

  // Writes to /dev/full fail with "No space left on device", which stands in for a full disk
  // behind a redirected output.
  EXPECT_EQ(wait_status(spawn(d.path(), 'n', unused, "/dev/full", err)), 2);
  EXPECT_EQ(read_file(err), "tavex: standard output: write failed: No space left on device\n");
  fs::remove(err);
}

// The mode-1 rewrite keeps the facet file's permission bits, and a facet file
// that is a symbolic link stays one: the file it points to is rewritten.
TEST(BadInputs, Mode1RewriteKeepsPermissionBitsAndLinks) {
  const std::vector<std::array<int, 3>> families = {{1, 0, 0},  {0, 1, 0},  {0, 0, 1},
                                                    {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
  const std::string complete = rewritten(families, 0.7);
  // symlink_status looks at the name itself, so a link put in place of the file would show its own
  // bits.
  const auto bits = [](const fs::path& p) { return fs::symlink_status(p).permissions(); };
  // Mode 0640, unlike the usual 0644 of a new file, so the bits match only if the rewrite carried
  // them over.
  const fs::perms mine = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  {
    TempDir d;
    d.write("Input_TAVEX.input", control_file("f.txt", 1, 0.7));
    d.write("f.txt", facet_file(families));
    fs::permissions(d / "f.txt", mine);
    const RunResult r = run_tavex(d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(d.read("f.txt"), complete);
    EXPECT_EQ(bits(d / "f.txt"), mine);
  }
  {
    TempDir d;
    fs::create_directory(d / "real");
    d.write("real/facets.txt", facet_file(families));
    fs::permissions(d / "real/facets.txt", mine);
    // The link is relative and leads into a subdirectory, so the rewrite has to resolve it before
    // it can replace the target.
    fs::create_symlink("real/facets.txt", d / "f.txt");
    d.write("Input_TAVEX.input", control_file("f.txt", 1, 0.7));
    const RunResult r = run_tavex(d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::is_symlink(d / "f.txt"));
    // The link's own text is compared: it must still be the relative path, not a resolved one.
    EXPECT_EQ(fs::read_symlink(d / "f.txt"), "real/facets.txt");
    EXPECT_EQ(d.read("real/facets.txt"), complete);
    EXPECT_EQ(bits(d / "real/facets.txt"), mine);
    // The subdirectory is checked because a temporary file for the rewrite would lie beside the
    // real file.
    for (const auto& name : names_in(d / "real")) EXPECT_EQ(name, "facets.txt") << "left behind";
  }
}

// While one run waits for its kind-5 c, a second run in the same directory stops
// at once and touches nothing; the first then ends normally.
TEST(BadInputs, SecondRunInTheSameDirectoryStopsAtOnce) {
  TempDir d;
  d.write("Input_TAVEX.input", control(0, 1, 5));
  d.write("f.txt", kCube);
  const fs::path out = d.path().string() + ".out", err = d.path().string() + ".err";
  int in = -1;
  const pid_t first = spawn(d.path(), 'p', in, out, err);
  ASSERT_GT(first, 0);
  bool prompted = false;
  // Up to 60 seconds. The second run may start only after the prompt, when the first is known to
  // hold the directory.
  for (int k = 0; k < 6000 && !prompted; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    prompted = contains(read_file(out), "Dammi spostamento c:");
  }
  ASSERT_TRUE(prompted);
  // Kept as a reference: a second run that went ahead would write this file again.
  const std::string areas = d.read("out.AREAS.dat");

  const RunResult second = run_tavex(d.path());
  EXPECT_EQ(second.status, 2);
  EXPECT_EQ(second.err,
            "tavex: Input_TAVEX.input: another run in this directory holds it; start again when that run has "
            "ended\n");
  // Not even the greeting is printed, so the check for another run comes before the first console
  // line.
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(d.read("out.AREAS.dat"), areas);

  // Completes the line the first run is waiting for; 4 is the number of bytes in "1.0" and its
  // line end.
  ASSERT_EQ(::write(in, "1.0\n", 4), 4);
  ::close(in);
  // The first run must finish as if the second had not been started.
  EXPECT_EQ(wait_status(first), 0) << read_file(err);
  EXPECT_TRUE(contains(read_file(out), "NORMAL END"));
  fs::remove(out);
  fs::remove(err);
}

// A file-size limit makes a write fail, as a full disk does: the run names the file and ends with status 2,
// instead of being killed by SIGXFSZ without a word.
TEST(BadInputs, FileSizeLimitIsAWriteFailureNamingTheFile) {
  TempDir d;
  d.write("Input_TAVEX.input", control());
  d.write("f.txt", many_plane_facets(0.2));
  const RunResult r = run_command("cd '" + d.path().string() + "' && ulimit -f 16 && '" + TAVEX_BINARY +
                                  "' > /dev/null 2> err.txt; echo $?");
  EXPECT_EQ(r.out, "2\n");
  const std::string err = d.read("err.txt");
  EXPECT_EQ(err.rfind("tavex: ", 0), 0u) << err;
  EXPECT_NE(err.find(": write failed: File too large"), std::string::npos) << err;
}

// The lock is held until the last file of the run is in place: while the first run writes its exports (the summary
// is written first, the atom file after it), a second run in the same directory stops at once and touches nothing.
TEST(BadInputs, SecondRunStopsWhileTheFirstWritesItsExports) {
  TempDir d;
  d.write("Input_TAVEX.input", control(0, 1, 3, 1.0));
  d.write("f.txt", "2\nS 1 0 0 w 30 x 0\nS 0 0 1 w 30 x -1\n");  // a cube of 60 fcc cells: about 880,000 atoms
  const fs::path out = d.path().string() + ".out", err = d.path().string() + ".err";
  const pid_t first = ::fork();
  if (first == 0) {
    if (::chdir(d.path().c_str()) != 0) ::_exit(126);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(e, 2);
    ::dup2(o, 1);
    ::execl(TAVEX_BINARY, "tavex", "--no-scratch", "--export", "json,xyz", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(first, 0);
  bool exporting = false;
  for (int k = 0; k < 12000 && !exporting; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    exporting = d.exists("out.summary.json");
  }
  ASSERT_TRUE(exporting);
  const RunResult second = run_tavex(d.path(), "", {"--no-scratch"});
  int raw = 0;
  const bool first_still_running = ::waitpid(first, &raw, WNOHANG) == 0;
  if (first_still_running) {
    EXPECT_EQ(second.status, 2) << second.err;
    EXPECT_EQ(second.err,
              "tavex: Input_TAVEX.input: another run in this directory holds it; start again when that run has "
              "ended\n");
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(wait_status(first), 0) << read_file(err);
  }
  EXPECT_TRUE(d.exists("out.atoms.xyz"));
  fs::remove(out);
  fs::remove(err);
  if (!first_still_running) GTEST_SKIP() << "the first run ended before the second started: nothing was shown";
}
