#pragma once
// Helpers shared by the tests: scratch directories, input files, running the
// program (as a process or in-process) and reading what it wrote.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "model/variables.hpp"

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

// A control file with the given settings.
std::string control_file(const std::string& facet_name, int mode = 0, double factor = 1.0,
                         int do_atomistic = 0, int lattice = 1, double lattice_const = 1.0,
                         int sort = 0, int segments = 1);

// The cube of edge 2 centred at the origin: S (1 0 0) w = 1 code 0, S (0 0 1) w = 1 code -1.
std::string cube_facets();

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the tavex binary in dir, with `input` on its standard input.
RunResult run_tavex(const std::filesystem::path& dir, const std::string& input = "");

// A model record working in dir, with its console in memory.
Variables variables_in(const std::filesystem::path& dir);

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

// A plane set up by hand: normal, distance w from the origin, letter.
struct PlaneSpec {
  int h, k, l;
  double w;
  char letter = 'S';
};

// Fills the plane arrays as the expansion and the driver leave them: normali,
// esup, prod = w |n|, type_surf, modulus_nor, label_base; no plane is a copy.
void set_planes(Variables& v, const std::vector<PlaneSpec>& planes);
// The same for S planes that all lie at distance w.
void set_s_planes(Variables& v, const std::vector<std::array<int, 3>>& normals, double w = 1.0);

}  // namespace tavex::test
