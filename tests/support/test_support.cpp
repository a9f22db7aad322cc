#include "test_support.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace tavex::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = fs::temp_directory_path() / ("tavex-test-" + std::to_string(rd()));
    if (fs::create_directory(p)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  // Errors go into ec because a destructor must not throw. Permissions are added before the
  // iterator moves on, so it can enter a directory that was locked.
  std::error_code ec;
  // Tests may leave read-only directories behind; make them writable first.
  for (auto it = fs::recursive_directory_iterator(path_, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& content) const {
  write_file(path_ / name, content);
}
std::string TempDir::read(const std::string& name) const { return read_file(path_ / name); }
bool TempDir::exists(const std::string& name) const { return fs::exists(path_ / name); }

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, const std::string& content) {
  std::ofstream out(p, std::ios::binary);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // Only a last line without a newline is left over here: "a\n" gives one line, "a\n\nb" gives
  // three, the middle one empty.
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

std::string control_file(const std::string& facet_name, int mode, double factor, int do_atomistic, int lattice,
                         double lattice_const, int sort, int segments) {
  std::ostringstream s;
  s.precision(17);
  s << "TAVEX control file\n"
    << "'" << facet_name << "'\n"
    << mode << " " << factor << "\n"
    << do_atomistic << "\n"
    << lattice << "\n"
    << lattice_const << "\n"
    << sort << "\n"
    << segments << "\n";
  return s.str();
}

void copy_files(const fs::path& from, const fs::path& to) {
  for (const auto& e : fs::directory_iterator(from))
    if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename());
}

void copy_example(const fs::path& from, const fs::path& to) {
  for (const auto& e : fs::directory_iterator(from)) {
    const std::string name = e.path().filename().string();
    const bool input = name == "Input_TAVEX.input" || name == "options" || name == "README.md" ||
                       (name.size() > 7 && name.compare(name.size() - 7, 7, ".facets") == 0);
    if (input && e.is_regular_file()) fs::copy_file(e.path(), to / name);
  }
}

std::map<std::string, std::string> directory_files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  // A directory or other special entry is listed with empty content, so comparing two maps still
  // notices that it is there.
  for (const auto& e : fs::directory_iterator(dir))
    files[e.path().filename().string()] = e.is_regular_file() ? read_file(e.path()) : std::string();
  return files;
}

std::string many_plane_facets(double scale) {
  const int high[16][3] = {{2, 1, 1}, {2, 1, 2}, {3, 1, 1}, {3, 2, 1}, {2, 1, 3}, {3, 1, 2}, {3, 2, 2}, {3, 1, 3},
                           {4, 1, 1}, {4, 2, 1}, {4, 3, 1}, {3, 2, 3}, {4, 1, 2}, {4, 3, 2}, {2, 1, 4}, {5, 3, 1}};
  const struct {
    int h, k, l;
    double w;
    int code;
  } low[5] = {{1, 1, 1, 1.0, -1}, {1, 0, 0, 1.15, 0}, {0, 0, 1, 1.15, -1}, {1, 1, 0, 1.22, 0}, {1, 0, 1, 1.22, -1}};
  std::string facets = "21\n";
  char line[96];
  for (const auto& f : low) {
    std::snprintf(line, sizeof line, "S %d %d %d w %.17g x %d\n", f.h, f.k, f.l, f.w * scale, f.code);
    facets += line;
  }
  for (const auto& n : high) {
    // w grows slightly with the norm: (2 1 1) gets 1 + 0.004 * 2.449 = 1.0098 and (5 3 1) gets
    // 1.0237, both before scaling.
    const double w = 1.0 + 0.004 * std::sqrt(double(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]));
    std::snprintf(line, sizeof line, "S %d %d %d w %.17g x -1\n", n[0], n[1], n[2], w * scale);
    facets += line;
  }
  return facets;
}

std::string cube_facets() { return "2\nS 1 0 0 w 1.0 x 0\nS 0 0 1 w 1.0 x -1\n"; }

namespace {
// One word for sh: in single quotes, a quote inside written as '\''.
std::string shell_quoted(const std::string& word) {
  // The word it's becomes 'it'\''s': the quote closes, an escaped quote follows and a new quote
  // opens.
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string slurp_and_remove(const fs::path& p) {
  // The redirections in run_tavex belong to the command after the cd, so a failed cd leaves no
  // output file to read.
  std::string s = fs::exists(p) ? read_file(p) : std::string();
  std::error_code ec;
  fs::remove(p, ec);
  return s;
}
}  // namespace

RunResult run_tavex(const fs::path& dir, const std::string& input, const std::vector<std::string>& args) {
  // The three stream files sit in the system's temporary directory, not in dir, so they do not
  // turn up when a test lists dir after the run.
  const fs::path scratch = fs::temp_directory_path() / ("tavex-run-" + std::to_string(::getpid()) + "-" +
                                                        std::to_string(std::random_device{}()));
  const fs::path in = scratch.string() + ".in";
  const fs::path out = scratch.string() + ".out";
  const fs::path err = scratch.string() + ".err";
  write_file(in, input);
  std::string words;
  for (const auto& a : args) words.append(" ").append(shell_quoted(a));
  const std::string cmd = "cd " + shell_quoted(dir.string()) + " && '" TAVEX_BINARY "'" + words + " < '" +
                          in.string() + "' > '" + out.string() + "' 2> '" + err.string() + "'";
  const int raw = std::system(cmd.c_str());
  RunResult r;
  // Death by a signal is reported as the shell does it, 128 plus the number: 139 for signal 11.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  r.out = slurp_and_remove(out);
  r.err = slurp_and_remove(err);
  std::error_code ec;
  fs::remove(in, ec);
  return r;
}

RunResult run_command(const std::string& command) {
  RunResult r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) throw std::runtime_error("cannot run " + command);
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  const int status = ::pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

StandardInput::StandardInput(std::string text) : text_(std::move(text)) {
  // fmemopen reads text_ in place, so text_ must outlive the stream and stay unchanged. It may
  // refuse a length of zero, hence the empty temporary file, which reads as end of file at once.
  f_ = text_.empty() ? std::tmpfile() : fmemopen(text_.data(), text_.size(), "r");
  if (!f_) throw std::runtime_error("cannot make a standard input stream");
}

StandardInput::~StandardInput() { std::fclose(f_); }

namespace {

// A plane with its indices, their norm, unit and geometric normals and its letter; w and rhs are the caller's.
Plane hand_plane(int h, int k, int l, char letter) {
  Plane p;
  p.hkl = {h, k, l};
  // The indices must not all be zero, or the unit normal is divided by a zero norm.
  p.norm = std::sqrt(static_cast<double>(h * h + k * k + l * l));
  for (int c = 0; c < 3; ++c) p.unit[c] = p.hkl[c] / p.norm;
  for (int c = 0; c < 3; ++c) p.normal[c] = p.hkl[c];
  p.type = letter;
  return p;
}

void add_plane(Planes& planes, const Plane& p) {
  // base is the index the plane is about to get, so it is set before the push; only the first B
  // plane sets it.
  if (p.type == 'B' && planes.base < 0) planes.base = static_cast<int>(planes.planes.size());
  planes.planes.push_back(p);
}

}  // namespace

Inputs classified_families(const std::vector<FamilyLine>& families) {
  Inputs inputs;
  for (size_t i = 0; i < families.size(); ++i) {
    const FamilyLine& s = families[i];
    Family f;
    f.type = s.type;
    f.hkl = {s.h, s.k, s.l};
    f.w = s.w;
    f.code = s.code;
    classify_family(f, inputs.crystal, static_cast<int>(i) + 1, static_cast<int>(i) + 2, "f.txt");
    inputs.families.push_back(f);
  }
  return inputs;
}

Planes make_planes(const std::vector<PlaneSpec>& specs) {
  Planes planes;
  for (const PlaneSpec& s : specs) {
    Plane p = hand_plane(s.h, s.k, s.l, s.letter);
    p.w = s.w;
    // rhs belongs to the plane written with its raw indices, h x + k y + l z = rhs: (1 1 1) at w =
    // 1 gives 1.732.
    p.rhs = p.norm * s.w;
    add_plane(planes, p);
  }
  return planes;
}

Planes planes_by_rhs(const std::vector<RhsPlane>& specs) {
  Planes planes;
  for (const RhsPlane& s : specs) {
    Plane p = hand_plane(s.h, s.k, s.l, s.letter);
    p.rhs = s.prod;
    // The inverse of the step in make_planes: rhs 3 on (1 1 1) gives w = 3 / 1.732 = 1.732.
    p.w = s.prod / p.norm;
    add_plane(planes, p);
  }
  return planes;
}

Planes make_s_planes(const std::vector<std::array<int, 3>>& normals, double w) {
  std::vector<PlaneSpec> planes;
  for (const auto& n : normals) planes.push_back({n[0], n[1], n[2], w, 'S'});
  return make_planes(planes);
}

}  // namespace tavex::test
