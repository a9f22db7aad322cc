#include <string_view>

#include "io/fixed_format.hpp"
#include "io/free_format.hpp"
#include "legacy/legacy.hpp"
#include "legacy/rules.hpp"

namespace tavex {

void write_plane_file(const Planes& planes, const OutputDir& dir, TextOut& console) {
  ResultFile out = dir.open("out.normals-multiplicity.txt");
  free_line(out, planes.planes.size());
  static const Format line("(a2,3i5,a,f10.5,a,a,i5,a)");
  for (size_t r = 0; r < planes.planes.size(); ++r) {
    const Plane& p = planes.planes[r];
    line.write(out, {std::string_view(&p.type, 1), p.hkl[0], p.hkl[1], p.hkl[2], "  w ", p.w, "  x 1 ",
                     " == normali(", static_cast<long long>(r + 1), ",:)"});
  }
  out.close();
  free_line(console);
  free_line(console, " >>>>> out.normals-multiplicity.txt :: Normals with their explicit multiplicity");
  free_line(console, rules::kDashes80);
}

}  // namespace tavex
