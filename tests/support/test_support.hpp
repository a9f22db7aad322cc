#pragma once
// Helpers shared by the tests: scratch directories, input files, running the
// program (as a process or in-process) and reading what it wrote.
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tavex/inputs.hpp"
#include "tavex/planes.hpp"
#include "tavex/polyhedron.hpp"
#include "io/result_file.hpp"
#include "io/output_dir.hpp"
#include "io/overflow_notes.hpp"

namespace tavex::test {

// A fresh directory under the system temp directory, removed at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  void write(const std::string& name, const std::string& content) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, const std::string& content);
std::vector<std::string> lines_of(const std::string& text);
// Copies the regular files of directory `from` into the directory `to`.
void copy_files(const std::filesystem::path& from, const std::filesystem::path& to);
// The files an example folder of the repository holds (Input_TAVEX.input, *.facets, options, README.md), copied from
// `from` into `to`: the results of a run made inside the folder are not an example's and stay behind.
void copy_example(const std::filesystem::path& from, const std::filesystem::path& to);
// Every entry of a directory by name, with the content of the regular files ("" for anything else).
std::map<std::string, std::string> directory_files(const std::filesystem::path& dir);

// A control file with the given settings.
std::string control_file(const std::string& facet_name, int mode = 0, double factor = 1.0,
                         int do_atomistic = 0, int lattice = 1, double lattice_const = 1.0,
                         int sort = 0, int segments = 1);

// The cube of edge 2 centred at the origin: S (1 0 0) w = 1 code 0, S (0 0 1) w = 1 code -1.
std::string cube_facets();

// The 282-plane bench case (bench/cases.py many): {111}, {100}, {110} and 16 high-index families of code -1,
// every w times `scale`.
std::string many_plane_facets(double scale = 1.0);

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the tavex binary in dir (its working directory) with the command-line arguments `args`, with `input`
// on its standard input.
RunResult run_tavex(const std::filesystem::path& dir, const std::string& input = "",
                    const std::vector<std::string>& args = {});

// Runs a shell command; status is its exit status (-1 when it did not exit), out its standard output and error
// together (err stays empty).
RunResult run_command(const std::string& command);

// What a stage is handed in a run, for a stage run by a test: the directory (with overflow notes kept here,
// not printed) and a console in memory.
struct StageEnv {
  explicit StageEnv(const std::filesystem::path& d) : dir(d, &notes) {}
  StageEnv(const StageEnv&) = delete;
  StageEnv& operator=(const StageEnv&) = delete;
  OverflowNotes notes;
  OutputDir dir;
  TextBuffer console;
};

// A stream holding `text`, for code that reads standard input; closed at the end.
class StandardInput {
 public:
  explicit StandardInput(std::string text);
  ~StandardInput();
  StandardInput(const StandardInput&) = delete;
  StandardInput& operator=(const StandardInput&) = delete;
  std::FILE* get() const { return f_; }

 private:
  std::string text_;
  std::FILE* f_;
};

// A facet family as a line of the facet file gives it, without a crystal.
struct FamilyLine {
  char type;
  int h, k, l;
  double w;
  int code;
};

// The families as the facet reader leaves them: each classified by its code (classify_family; family i on line
// i + 1 of "f.txt").
Inputs classified_families(const std::vector<FamilyLine>& families);

// A plane set up by hand: normal, distance w from the origin, letter.
struct PlaneSpec {
  int h, k, l;
  double w;
  char letter = 'S';
};

// The plane set as the expansion and prepare_planes leave it: hkl, w, letter, norm, unit, rhs = |n| w, the
// first base plane; no plane is a copy, every plane is of family 0.
Planes make_planes(const std::vector<PlaneSpec>& planes);
// A plane hkl . x = prod (w |hkl|), with its letter.
struct RhsPlane {
  int h, k, l;
  double prod;
  char letter = 'S';
};
// The plane set of planes given by their right-hand sides (w = prod / |hkl|).
Planes planes_by_rhs(const std::vector<RhsPlane>& planes);
// The same for S planes that all lie at distance w.
Planes make_s_planes(const std::vector<std::array<int, 3>>& normals, double w = 1.0);

// The lists of an IndexLists as vectors, for comparisons.
inline std::vector<std::vector<int>> lists_of(const IndexLists& lists) {
  std::vector<std::vector<int>> out;
  for (const std::span<const int> l : lists) out.emplace_back(l.begin(), l.end());
  return out;
}

}  // namespace tavex::test
