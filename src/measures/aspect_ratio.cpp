// Height of the solid over its first base facet against the size of that facet.
#include <cmath>

#include "measures/measures.hpp"
#include "textio/fixed_format.hpp"
#include "textio/free_format.hpp"
#include "textio/rules.hpp"

namespace tavex {

namespace {

const char* const kTitle = "ASPECT RATIO {wrt the FIRST B met (NOTE!!!)}:";
using rules::kPlus70;

// Without a base facet area_base is 0: Infinity, or NaN when the height is 0 too.
double ratio(const Solid& solid, double base_area) { return solid.height / std::sqrt(base_area); }

// Expects base_area and aspect_ratio already set in m; height and vertex label come straight from
// the solid.
void write_file(const Solid& solid, const Measures& m, const OutputDir& dir) {
  static const Format real_line("(f20.6,a)");
  static const Format label_line("(i10,10x,a)");
  OutFile o = dir.open("out.AR.dat");
  free_line(o, "# ASPECT RATIO {wrt the FIRST B met (NOTE!!!)}:");
  free_line(o);
  real_line.write(o, {solid.height, " = Height"});
  label_line.write(o, {solid.highest_vertex, " = Label of the Vertex "});
  real_line.write(o, {m.base_area, " = Area of the Base B used"});
  real_line.write(o, {m.aspect_ratio, " = Aspect Ratio = Height/sqrt(Base)"});
  free_line(o);
  o.close();
}

// Runs after write_file, since its first line announces the file that call has closed. The ratio
// has five decimals here and six in the file.
void write_console(const Solid& solid, const Measures& m, OutFile& c) {
  static const Format ratio_line("(a,f20.5)");
  free_line(c, " >>>>> out.AR.dat  == Height, Base, Aspect Ratio");
  free_line(c);
  free_line(c, kPlus70);
  free_line(c, kTitle);
  free_line(c);
  free_line(c, "Island Height   = ", solid.height);
  free_line(c, "Vertex Label = ", solid.highest_vertex);
  free_line(c, "Area of the Base = ", m.base_area);
  free_line(c);
  ratio_line.write(c, {" Aspect Ratio (AR)  ==== ", m.aspect_ratio});
  free_line(c);
  free_line(c, kPlus70);
}

}  // namespace

// Sets its three fields before either writer runs, because both print from measures; the other
// fields stay as they came in.
void aspect_ratio(const Planes& planes, const Solid& solid, const OutputDir& dir, OutFile& console,
                  Measures& measures) {
  // base is a 0-based index, so 0 is a valid base facet and only a negative value means none.
  measures.has_base = planes.base >= 0;
  measures.base_area = measures.has_base ? solid.facet_areas[static_cast<size_t>(planes.base)] : 0.0;
  // A height of 10 over an area of 25 gives 10 / 5 = 2. Without a base there is no early return:
  // the file and the console block are still written, with the non-finite ratio.
  measures.aspect_ratio = ratio(solid, measures.base_area);
  write_file(solid, measures, dir);
  write_console(solid, measures, console);
}

}  // namespace tavex
