// The volume, the shape factors per plane and per family, the plane count per family and the aspect ratio.
#include "io/fixed_format.hpp"
#include "io/free_format.hpp"
#include "legacy/legacy.hpp"
#include "legacy/rules.hpp"

namespace tavex {

namespace {

void write_volumes(const Planes& planes, const LegacyMeasures& m, const OutputDir& dir, TextOut& console) {
  static const Format plane_line("(i10,' = ',f20.10,3i8,f20.10)");
  static const Format total_line("(i10,' = ',f20.10,a)");
  static const Format centre_line("(9x,a,3f20.10,a)");
  ResultFile o = dir.open("out.volume.dat");
  free_line(o, "#  Label_facet     volume_small_pyramid        FACETS       h(i)");
  for (size_t i = 0; i < planes.planes.size(); ++i) {
    const Plane& p = planes.planes[i];
    plane_line.write(o, {static_cast<int>(i) + 1, m.pyramid_volumes[i], p.hkl[0], p.hkl[1], p.hkl[2],
                         m.pyramid_heights[i]});
  }
  free_line(o);
  total_line.write(o, {0, m.volume, "     TOTAL volume of the Solid"});
  centre_line.write(o, {"B = ", m.centre[0], m.centre[1], m.centre[2], "  # = coordinate of the baricenter of the solid"});
  o.close();
  free_line(console, " >>>>> out.volume.dat  :: Volume of the 'facets' and TOTAL volume of solid");
}

void write_beta_facets(const LegacyMeasures& m, const OutputDir& dir, TextOut& console) {
  ResultFile o = dir.open("out.beta_facets.dat");
  free_line(o, "#  Label_facet             beta=S/V^{2/3}");
  for (size_t i = 0; i < m.beta_planes.size(); ++i) free_line(o, static_cast<int>(i) + 1, "       ", m.beta_planes[i]);
  o.close();
  free_line(console, " >>>>> out.beta_facets.dat  :: Given label of facet ==> its beta=S/V^(2/3)");
}

void write_groups(const Inputs& inputs, const OutputDir& dir, TextOut& console) {
  ResultFile o = dir.open("out.groups.dat");
  for (size_t k = 0; k < inputs.families.size(); ++k)
    free_line(o, inputs.families[k].plane_count, " = gruppi ( ", static_cast<int>(k) + 1, ")");
  o.close();
  free_line(console, " >>>>> out.groups.dat  :: Grouping the facets in the original groups (of Input file)");
}

void write_beta_groups(const LegacyMeasures& m, const OutputDir& dir, TextOut& console) {
  static const Format group_line("(i10,10x,f20.10)");
  ResultFile o = dir.open("out.beta_groups.dat");
  free_line(o, "#  Facet_group_label      beta_facet_group");
  for (size_t k = 0; k < m.beta_families.size(); ++k) group_line.write(o, {static_cast<int>(k) + 1, m.beta_families[k]});
  o.close();
  free_line(console, " >>>>> out.beta_groups.dat  :: Given the group ==> I know the beta of the group");
  free_line(console);
}

void write_aspect_ratio(const LegacyMeasures& m, const OutputDir& dir, TextOut& c) {
  static const Format real_line("(f20.6,a)");
  static const Format label_line("(i10,10x,a)");
  ResultFile o = dir.open("out.AR.dat");
  free_line(o, "# ASPECT RATIO {wrt the FIRST B met (NOTE!!!)}:");
  free_line(o);
  real_line.write(o, {m.height, " = Height"});
  label_line.write(o, {m.highest_vertex, " = Label of the Vertex "});
  real_line.write(o, {m.base_area, " = Area of the Base B used"});
  real_line.write(o, {m.aspect_ratio, " = Aspect Ratio = Height/sqrt(Base)"});
  free_line(o);
  o.close();

  static const Format ratio_line("(a,f20.5)");
  free_line(c, " >>>>> out.AR.dat  == Height, Base, Aspect Ratio");
  free_line(c);
  free_line(c, rules::kPlus70);
  free_line(c, "ASPECT RATIO {wrt the FIRST B met (NOTE!!!)}:");
  free_line(c);
  free_line(c, "Island Height   = ", m.height);
  free_line(c, "Vertex Label = ", m.highest_vertex);
  free_line(c, "Area of the Base = ", m.base_area);
  free_line(c);
  ratio_line.write(c, {" Aspect Ratio (AR)  ==== ", m.aspect_ratio});
  free_line(c);
  free_line(c, rules::kPlus70);
}

}  // namespace

void write_measure_files(const Inputs& inputs, const Planes& planes, const LegacyMeasures& m, const OutputDir& dir,
                         TextOut& console) {
  write_volumes(planes, m, dir, console);
  write_beta_facets(m, dir, console);
  write_groups(inputs, dir, console);
  write_beta_groups(m, dir, console);
  write_aspect_ratio(m, dir, console);
}

}  // namespace tavex
