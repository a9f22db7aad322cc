// Volume of the solid as a sum of pyramids from the vertex barycentre onto every
// facet, and the shape factor beta = S / V^(2/3) per plane and per family.
#include <array>
#include <cmath>
#include <vector>

#include "measures/measures.hpp"
#include "model/tolerances.hpp"
#include "textio/fixed_format.hpp"
#include "textio/free_format.hpp"

namespace tavex {

namespace {

using Point = std::array<double, 3>;

// A plane whose area is below the threshold carries no pyramid (an area exactly at it does).
bool has_facet(double area, double scale) { return std::fabs(area) >= tol::kFacetAreaVolume * scale * scale; }

// Plain mean of the vertices; with no vertex it is 0/0, not a number.
Point barycentre(const Solid& solid) {
  const size_t V = solid.vertices.size();
  Point bar_tot = {0.0, 0.0, 0.0};
  for (const Point& x : solid.vertices) {
    for (int c = 0; c < 3; ++c) bar_tot[c] += x[c];
  }
  for (int c = 0; c < 3; ++c) bar_tot[c] = bar_tot[c] / static_cast<double>(V);
  return bar_tot;
}

// Distance of B from plane i, 0 for a plane without a facet.
double height(const Plane& p, double area, const Point& bar_tot, double scale) {
  if (!has_facet(area, scale)) return 0.0;
  const std::array<double, 3>& nor_nor = p.unit;
  double d = nor_nor[0] * bar_tot[0];
  d = d + nor_nor[1] * bar_tot[1];
  d = d + nor_nor[2] * bar_tot[2];
  double h = p.w - d;
  if (h < 0) h = -h;
  return h;
}

void write_volumes(const Planes& planes, const Solid& solid, const OutputDir& dir, OutFile& console, Measures& m) {
  const Point& bar_tot = m.centre;
  static const Format plane_line("(i10,' = ',f20.10,3i8,f20.10)");
  static const Format total_line("(i10,' = ',f20.10,a)");
  static const Format centre_line("(9x,a,3f20.10,a)");
  const int M = static_cast<int>(planes.planes.size());
  OutFile o = dir.open("out.volume.dat");
  free_line(o, "#  Label_facet     volume_small_pyramid        FACETS       h(i)");
  m.volume = 0.0;
  m.pyramid_volumes.assign(static_cast<size_t>(M), 0.0);
  for (int i = 1; i <= M; ++i) {
    const Plane& p = planes.planes[static_cast<size_t>(i - 1)];
    const double area = solid.facet_areas[static_cast<size_t>(i - 1)];
    const double h = height(p, area, bar_tot, planes.scale);
    const double vol = has_facet(area, planes.scale) ? area * h / 3 : 0.0;
    m.pyramid_volumes[static_cast<size_t>(i - 1)] = vol;
    m.volume = m.volume + vol;
    plane_line.write(o, {i, vol, p.hkl[0], p.hkl[1], p.hkl[2], h});
  }
  free_line(o);
  total_line.write(o, {0, m.volume, "     TOTAL volume of the Solid"});
  centre_line.write(o, {"B = ", bar_tot[0], bar_tot[1], bar_tot[2], "  # = coordinate of the baricenter of the solid"});
  o.close();
  free_line(console, " >>>>> out.volume.dat  :: Volume of the 'facets' and TOTAL volume of solid");
}

// beta of every plane, also written to out.beta_facets.dat. No facet means area
// 0 and beta 0 (or a small quotient for an area below the facet threshold).
void write_beta_facets(const Solid& solid, const OutputDir& dir, OutFile& console, Measures& m) {
  const int M = static_cast<int>(solid.facet_areas.size());
  const double w = std::pow(m.volume, 0.6666666666666666);
  std::vector<double>& beta = m.beta_planes;
  beta.assign(static_cast<size_t>(M), 0.0);
  OutFile o = dir.open("out.beta_facets.dat");
  free_line(o, "#  Label_facet             beta=S/V^{2/3}");
  for (int i = 1; i <= M; ++i) {
    beta[static_cast<size_t>(i - 1)] = solid.facet_areas[static_cast<size_t>(i - 1)] / w;
    free_line(o, i, "       ", beta[static_cast<size_t>(i - 1)]);
  }
  o.close();
  free_line(console, " >>>>> out.beta_facets.dat  :: Given label of facet ==> its beta=S/V^(2/3)");
}

void write_groups(const Inputs& inputs, const OutputDir& dir, OutFile& console) {
  const int N = static_cast<int>(inputs.families.size());
  OutFile o = dir.open("out.groups.dat");
  for (int k = 1; k <= N; ++k) free_line(o, inputs.families[static_cast<size_t>(k - 1)].plane_count, " = gruppi ( ", k, ")");
  o.close();
  free_line(console, " >>>>> out.groups.dat  :: Grouping the facets in the original groups (of Input file)");
}

// A family's beta is the sum over its planes, which follow those of the family
// before it.
void write_beta_groups(const Inputs& inputs, const OutputDir& dir, OutFile& console, Measures& m) {
  static const Format group_line("(i10,10x,f20.10)");
  const int N = static_cast<int>(inputs.families.size());
  const std::vector<double>& beta = m.beta_planes;
  m.beta_families.assign(static_cast<size_t>(N), 0.0);
  OutFile o = dir.open("out.beta_groups.dat");
  free_line(o, "#  Facet_group_label      beta_facet_group");
  size_t j = 0;
  for (int k = 1; k <= N; ++k) {
    double beta_gruppi = 0.0;
    for (int r = 0; r < inputs.families[static_cast<size_t>(k - 1)].plane_count; ++r)
      beta_gruppi = beta_gruppi + beta[j++];
    m.beta_families[static_cast<size_t>(k - 1)] = beta_gruppi;
    group_line.write(o, {k, beta_gruppi});
  }
  o.close();
  free_line(console, " >>>>> out.beta_groups.dat  :: Given the group ==> I know the beta of the group");
  free_line(console);
}

}  // namespace

Measures volumes_compute(const Inputs& inputs, const Planes& planes, const Solid& solid, const OutputDir& dir,
                         OutFile& console) {
  Measures m;
  m.centre = barycentre(solid);
  write_volumes(planes, solid, dir, console, m);
  write_beta_facets(solid, dir, console, m);
  write_groups(inputs, dir, console);
  write_beta_groups(inputs, dir, console, m);
  return m;
}

}  // namespace tavex
