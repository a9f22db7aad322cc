#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.hpp"
#include "textio/free_format.hpp"
#include "textio/safe_files.hpp"
#include "vertices/vertices.hpp"

namespace tavex {

std::vector<VertexRecord> triple_search(const Planes& plane_set, const OutputDir& dir, OutFile& console) {
  const int M = static_cast<int>(plane_set.planes.size());
  // Every triple i < j < k writes one record to one of the two files: three reals of about 20 characters, three
  // labels, two letters and the blanks between.
  const double m = M;
  const double labels = 3.0 * static_cast<double>(std::to_string(M).size() + 1);
  ensure_room(dir.dir(), "temp.vertices-in.dat and temp.vertices-out.dat", m * (m - 1) * (m - 2) / 6.0,
              64.0 + labels + 4.0);
  OutFile in = dir.open("temp.vertices-in.dat");
  OutFile out = dir.open("temp.vertices-out.dat");
  PlaneSet planes(plane_set);
  std::vector<VertexRecord> records;
  // The plane labels as the free-format writer prints integers, made once.
  std::vector<std::string> label(static_cast<size_t>(M) + 1);
  for (int i = 1; i <= M; ++i) label[static_cast<size_t>(i)] = std::to_string(i);
  double point[3] = {0.0, 0.0, 0.0};
  for (int i = 1; i <= M; ++i) {
    const std::string_view li = label[static_cast<size_t>(i)];
    for (int j = i + 1; j <= M; ++j) {
      const std::string_view lj = label[static_cast<size_t>(j)];
      for (int k = j + 1; k <= M; ++k) {
        if (!planes.intersect(i - 1, j - 1, k - 1, point)) continue;
        const bool inside = planes.inside(point);
        OutFile& rec = inside ? in : out;
        free_line(rec, point[0], point[1], point[2], li, lj, std::string_view(label[static_cast<size_t>(k)]), true,
                  inside);
        if (inside) records.push_back({{point[0], point[1], point[2]}, {i - 1, j - 1, k - 1}});
      }
    }
    free_line(console, "FINISHED FACET: ", i, " / ", M, "  {times_inside = ", planes.tests(), "}");
    console.flush();
  }
  in.close();
  out.close();
  return records;
}

}  // namespace tavex
