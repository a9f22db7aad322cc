// In-process timing of the atom exports against the cell file, on one filled model: out.atoms.xyz and
// out.atoms.lmp together (as --export xyz,lammps writes them, the sites analysed) against out.atomistic-cell.cls.
//   atom_exports_timing DIR [REPEAT] [THREADS]
// DIR holds a case with the filling on (python3 bench/cases.py big DIR). The model is built once (the sites
// included: their computation is not the writers'); then each repetition writes the cell file and the two
// exports, in alternating order, each into a fresh directory beside DIR's files after the write-back of the
// last one is done (sync), as a first run in a new folder. Prints each writer's median and range and the median
// of the per-repetition ratios exports / cell file.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "core/threads.hpp"
#include "exports/exports.hpp"
#include "io/output_dir.hpp"
#include "io/result_file.hpp"
#include "legacy/legacy.hpp"
#include "tavex/particle.hpp"

namespace {

namespace fs = std::filesystem;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

// Seconds taken by write(dir) in a fresh directory; `bytes` gets what it wrote. The directory is removed after.
template <class Write>
double timed_in_fresh_dir(const fs::path& base, const char* name, Write&& write, std::uintmax_t& bytes) {
  const fs::path dir = base / name;
  fs::remove_all(dir);
  fs::create_directory(dir);
  ::sync();
  const auto t0 = std::chrono::steady_clock::now();
  write(dir);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  bytes = 0;
  for (const auto& e : fs::directory_iterator(dir)) bytes += e.file_size();
  fs::remove_all(dir);
  return s;
}

void report(const char* what, const std::vector<double>& t, std::uintmax_t bytes) {
  std::printf("  %-28s median %.3f s  range %.3f to %.3f s  %.1f MiB\n", what, median(t),
              *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end()),
              static_cast<double>(bytes) / (1 << 20));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavex;
  if (argc < 2) {
    std::fprintf(stderr, "usage: atom_exports_timing DIR [REPEAT] [THREADS]\n");
    return 2;
  }
  const fs::path dir = argv[1];
  const int repeat = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  const unsigned threads = resolve_thread_count(argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 0);

  OverflowNotes notes(nullptr);
  const OutputDir in(dir, &notes);
  TextBuffer console;
  Inputs inputs;
  inputs.control = read_control_file(in, console);
  read_facet_file(in, console, inputs);
  const Control& c = inputs.control;
  BuildOptions build;
  build.threads = threads;
  build.fill = true;
  build.lattice_kind = c.lattice_kind;
  build.lattice_constant = c.lattice_constant;
  build.sort_by_z = c.sort_atoms != 0;
  build.sites = true;  // --export xyz analyses them
  const Model m = build_model(inputs, build);
  const Options defaults;
  std::printf("%zu atoms, %u threads, %d repetitions\n", m.atoms.positions.size(), threads, repeat);

  std::vector<double> cell, exports, ratio;
  std::uintmax_t cell_bytes = 0, export_bytes = 0;
  auto write_cell = [&](const fs::path& d) { write_cell_file(m.atoms, OutputDir(d, &notes), threads); };
  auto write_both = [&](const fs::path& d) {
    ResultFile xyz = ResultFile::open(d / "out.atoms.xyz");
    ResultFile lammps = ResultFile::open(d / "out.atoms.lmp");
    write_atom_exports(m, &xyz, &lammps, defaults.element, defaults.length_unit, threads);
    xyz.close();
    lammps.close();
  };
  for (int r = 0; r < repeat; ++r) {
    double tc, te;
    if (r % 2 == 0) {
      tc = timed_in_fresh_dir(dir, "cell.timing", write_cell, cell_bytes);
      te = timed_in_fresh_dir(dir, "exports.timing", write_both, export_bytes);
    } else {
      te = timed_in_fresh_dir(dir, "exports.timing", write_both, export_bytes);
      tc = timed_in_fresh_dir(dir, "cell.timing", write_cell, cell_bytes);
    }
    cell.push_back(tc);
    exports.push_back(te);
    ratio.push_back(te / tc);
  }
  report("out.atomistic-cell.cls", cell, cell_bytes);
  report("out.atoms.xyz + out.atoms.lmp", exports, export_bytes);
  std::printf("  exports / cell file: median %.2f  range %.2f to %.2f  (target <= 1.5)\n", median(ratio),
              *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()));
  return 0;
}
