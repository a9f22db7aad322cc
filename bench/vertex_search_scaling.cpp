// In-process timing of the vertex searches on the plane set of a case
// directory: the full triple search in memory and the output-sensitive one,
// for 1, 2, 4, 8 and all threads, best of R, with a check that both agree.
//   vertex_search_scaling DIR [R]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/threads.hpp"
#include "legacy/legacy.hpp"
#include "tavex/planes.hpp"
#include "tavex/search.hpp"
#include "wulff/search_parts.hpp"

namespace {

template <class F>
double best_seconds(int repeat, F f) {
  double best = 1e300;
  for (int r = 0; r < repeat; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavex;
  if (argc < 2) {
    std::fprintf(stderr, "usage: vertex_search_scaling DIR [REPEAT]\n");
    return 2;
  }
  const int repeat = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::filesystem::path dir = argv[1];
  OverflowNotes notes(nullptr);
  const OutputDir out(dir, &notes);
  TextBuffer console;  // in memory
  Inputs inputs;
  inputs.control = read_control_file(out, console);
  read_facet_file(out, console, inputs);
  Planes model_planes = expand_families(inputs);
  prepare_planes(model_planes);
  const PlaneSet planes(model_planes);
  const unsigned all = default_thread_count();
  std::printf("M = %d planes, %u cores usable\n", planes.size(), all);
  // The full search grows as M^3: beyond a few thousand planes it would take minutes, and only the
  // output-sensitive search is timed.
  const bool full_too = planes.size() <= 2000;
  const InsideSearch got = inside_records(planes, all);
  if (full_too) {
    const InsideSearch want = triple_search_records(planes, all);
    std::printf("records: %zu, agree: %s\n", want.records.size(),
                want.records == got.records && want.inside_calls == got.inside_calls ? "yes" : "NO");
  } else {
    std::printf("records: %zu (the full search not run)\n", got.records.size());
  }
  std::printf("threads  full search  output-sensitive  (counts only)  (cut only)\n");
  for (unsigned t : {1u, 2u, 4u, 8u, all}) {
    if (t > all && t != all) continue;
    const double full = full_too ? best_seconds(repeat, [&] { (void)triple_search_records(planes, t); }) : 0.0;
    const double fast = best_seconds(repeat, [&] { (void)inside_records(planes, t); });
    const double counts = best_seconds(repeat, [&] { (void)inside_test_counts(planes, t); });
    const double cut = best_seconds(repeat, [&] { (void)relaxed_solid_vertices(planes); });
    std::printf("%7u  %9.4f s  %14.5f s  %11.5f s  %9.5f s\n", t, full, fast, counts, cut);
  }
  return 0;
}
