#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.hpp"
#include "textio/free_format.hpp"
#include "vertices/vertices.hpp"

namespace tavex {

namespace {

// Same direction: cross product zero and dot product positive. Products of two
// 32-bit components fit in 64 bits; no sums are formed, so nothing overflows.
bool same_direction(const int* a, const int* b) {
  auto p = [](int x, int y) { return static_cast<int64_t>(x) * y; };
  if (p(a[1], b[2]) != p(a[2], b[1]) || p(a[2], b[0]) != p(a[0], b[2]) || p(a[0], b[1]) != p(a[1], b[0]))
    return false;
  for (int c = 0; c < 3; ++c)
    if (a[c] != 0) return (a[c] > 0) == (b[c] > 0);
  return false;
}

}  // namespace

void prepare_planes(Variables& v) {
  const size_t M = v.normali.rows();
  v.modulus_nor.reserve_rows(M);
  for (size_t i = 1; i <= M; ++i) {
    const int* n = v.normali.row(i);
    uint64_t s = 0;  // the sum of squares in integers, then converted to real
    for (int c = 0; c < 3; ++c) s += static_cast<uint64_t>(static_cast<int64_t>(n[c]) * n[c]);
    v.modulus_nor(i) = std::sqrt(static_cast<double>(s));
  }
  v.label_base = 0;
  for (size_t i = 1; i <= M; ++i) {
    if (v.type_surf(i) == 'B') {
      v.label_base = static_cast<int>(i);
      break;
    }
  }
  v.plane_is_copy.reserve_rows(M);
  for (size_t j = 2; j <= M; ++j) {
    for (size_t i = 1; i < j; ++i) {
      if (v.plane_is_copy(i)) continue;
      if (v.esup(i) == v.esup(j) && v.type_surf(i) == v.type_surf(j) &&
          same_direction(v.normali.row(i), v.normali.row(j))) {
        v.plane_is_copy(j) = 1;
        break;
      }
    }
  }
}

long long triple_search(Variables& v) {
  const int M = static_cast<int>(v.normali.rows());
  OutFile in = OutFile::open(v.path("temp.vertices-in.dat"));
  OutFile out = OutFile::open(v.path("temp.vertices-out.dat"));
  PlaneSet planes(v);
  // The plane labels as the free-format writer prints integers, made once.
  std::vector<std::string> label(static_cast<size_t>(M) + 1);
  for (int i = 1; i <= M; ++i) label[static_cast<size_t>(i)] = std::to_string(i);
  long long inside_count = 0;
  double point[3] = {0.0, 0.0, 0.0};
  for (int i = 1; i <= M; ++i) {
    const std::string_view li = label[static_cast<size_t>(i)];
    for (int j = i + 1; j <= M; ++j) {
      const std::string_view lj = label[static_cast<size_t>(j)];
      for (int k = j + 1; k <= M; ++k) {
        if (!planes.intersect(i, j, k, point)) continue;
        const bool inside = planes.inside(v, point);
        OutFile& rec = inside ? in : out;
        free_line(rec, point[0], point[1], point[2], li, lj, std::string_view(label[static_cast<size_t>(k)]), true,
                  inside);
        if (inside) ++inside_count;
      }
    }
    free_line(v.console, "FINISHED FACET: ", i, " / ", M, "  {times_inside = ", v.volte_dentro, "}");
    v.console.flush();
  }
  in.close();
  out.close();
  return inside_count;
}

}  // namespace tavex
