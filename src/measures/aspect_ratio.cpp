// Height of the solid over its first base facet against the size of that facet.
#include <cmath>

#include "measures/measures.hpp"
#include "textio/fixed_format.hpp"
#include "textio/free_format.hpp"

namespace tavex {

namespace {

const char* const kTitle = "ASPECT RATIO {wrt the FIRST B met (NOTE!!!)}:";
const char* const kPlus70 = "++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++";

// Without a base facet area_base is 0: Infinity, or NaN when the height is 0 too.
double ratio(const Variables& v) { return v.altezza / std::sqrt(v.area_base); }

void write_file(const Variables& v) {
  static const Format real_line("(f20.6,a)");
  static const Format label_line("(i10,10x,a)");
  OutFile o = OutFile::open(v.path("out.AR.dat"));
  free_line(o, "# ASPECT RATIO {wrt the FIRST B met (NOTE!!!)}:");
  free_line(o);
  real_line.write(o, {v.altezza, " = Height"});
  label_line.write(o, {v.numero_vertice, " = Label of the Vertex "});
  real_line.write(o, {v.area_base, " = Area of the Base B used"});
  real_line.write(o, {ratio(v), " = Aspect Ratio = Height/sqrt(Base)"});
  free_line(o);
  o.close();
}

void write_console(Variables& v) {
  static const Format ratio_line("(a,f20.5)");
  OutFile& c = v.console;
  free_line(c, " >>>>> out.AR.dat  == Height, Base, Aspect Ratio");
  free_line(c);
  free_line(c, kPlus70);
  free_line(c, kTitle);
  free_line(c);
  free_line(c, "Island Height   = ", v.altezza);
  free_line(c, "Vertex Label = ", v.numero_vertice);
  free_line(c, "Area of the Base = ", v.area_base);
  free_line(c);
  ratio_line.write(c, {" Aspect Ratio (AR)  ==== ", ratio(v)});
  free_line(c);
  free_line(c, kPlus70);
}

}  // namespace

void aspect_ratio(Variables& v) {
  write_file(v);
  write_console(v);
}

}  // namespace tavex
