#include <vector>

#include "driver/driver.hpp"
#include "textio/free_format.hpp"
#include "textio/safe_files.hpp"
#include "vertices/inside_search.hpp"
#include "vertices/vertices.hpp"

namespace tavex {

namespace {

void progress_line(OutFile& console, int i, int M, long long tests) {
  free_line(console, "FINISHED FACET: ", i + 1, " / ", M, "  {times_inside = ", tests, "}");
}

}  // namespace

std::vector<VertexRecord> triple_search(const Planes& plane_set, const OutputDir& dir, OutFile& console,
                                        unsigned threads, bool scratch) {
  const PlaneSet planes(plane_set);
  const int M = planes.size();
  if (!scratch) {
    InsideSearch s = inside_records(planes, threads);
    long long tests = 0;
    for (int i = 0; i < M; ++i) {
      tests += s.inside_calls[static_cast<size_t>(i)];
      progress_line(console, i, M, tests);
    }
    return std::move(s.records);
  }
  // Every triple i < j < k writes one record to one of the two files: three reals of about 20 characters, three
  // labels, two letters and the blanks between.
  const double m = M;
  const double labels = 3.0 * static_cast<double>(std::to_string(M).size() + 1);
  ensure_room(dir.dir(), "temp.vertices-in.dat and temp.vertices-out.dat", m * (m - 1) * (m - 2) / 6.0,
              64.0 + labels + 4.0);
  OutFile in = dir.open("temp.vertices-in.dat");
  OutFile out = dir.open("temp.vertices-out.dat");
  std::vector<VertexRecord> records;
  triple_search_split(
      planes, threads, in, out,
      [&](int i, long long tests) {
        progress_line(console, i, M, tests);
        if (console.is_terminal()) console.flush();  // a person watching sees a long search go on
      },
      &records);
  in.close();
  out.close();
  return records;
}

}  // namespace tavex
