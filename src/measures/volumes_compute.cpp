// Volume of the solid as a sum of pyramids from the vertex barycentre onto every
// facet, and the shape factor beta = S / V^(2/3) per plane and per family.
#include <array>
#include <cmath>
#include <vector>

#include "measures/measures.hpp"
#include "textio/fixed_format.hpp"
#include "textio/free_format.hpp"

namespace tavex {

namespace {

using Point = std::array<double, 3>;

// A plane whose area is below this carries no facet (an area exactly at it does).
constexpr double kMinFacetArea = 1e-6;

bool has_facet(double area) { return std::fabs(area) >= kMinFacetArea; }

// Plain mean of the vertices; with no vertex it is 0/0, not a number.
Point barycentre(const Variables& v) {
  const int V = static_cast<int>(v.vertici.rows());
  Point bar_tot = {0.0, 0.0, 0.0};
  for (int r = 1; r <= V; ++r) {
    const double* x = v.vertici.row(static_cast<size_t>(r));
    for (int c = 0; c < 3; ++c) bar_tot[c] += x[c];
  }
  for (int c = 0; c < 3; ++c) bar_tot[c] = bar_tot[c] / static_cast<double>(V);
  return bar_tot;
}

// Distance of B from plane i, 0 for a plane without a facet.
double height(const Variables& v, int i, const Point& bar_tot) {
  if (!has_facet(v.area_facet(i))) return 0.0;
  double nor_nor[3];
  for (int c = 0; c < 3; ++c) nor_nor[c] = v.normali(i, c + 1) / v.modulus_nor(i);
  double d = nor_nor[0] * bar_tot[0];
  d = d + nor_nor[1] * bar_tot[1];
  d = d + nor_nor[2] * bar_tot[2];
  double h = v.esup(i) - d;
  if (h < 0) h = -h;
  return h;
}

void write_volumes(Variables& v, const Point& bar_tot) {
  static const Format plane_line("(i10,' = ',f20.10,3i8,f20.10)");
  static const Format total_line("(i10,' = ',f20.10,a)");
  static const Format centre_line("(9x,a,3f20.10,a)");
  const int M = static_cast<int>(v.normali.rows());
  OutFile o = OutFile::open(v.path("out.volume.dat"));
  free_line(o, "#  Label_facet     volume_small_pyramid        FACETS       h(i)");
  v.vol_tot = 0.0;
  for (int i = 1; i <= M; ++i) {
    const double area = v.area_facet(i);
    const double h = height(v, i, bar_tot);
    const double vol = has_facet(area) ? area * h / 3 : 0.0;
    v.vol_tot = v.vol_tot + vol;
    plane_line.write(o, {i, vol, v.normali(i, 1), v.normali(i, 2), v.normali(i, 3), h});
  }
  free_line(o);
  total_line.write(o, {0, v.vol_tot, "     TOTAL volume of the Solid"});
  centre_line.write(o, {"B = ", bar_tot[0], bar_tot[1], bar_tot[2], "  # = coordinate of the baricenter of the solid"});
  o.close();
  free_line(v.console, " >>>>> out.volume.dat  :: Volume of the 'facets' and TOTAL volume of solid");
}

// beta of every plane, also written to out.beta_facets.dat. No facet means area
// 0 and beta 0 (or a small quotient for an area below the facet threshold).
std::vector<double> write_beta_facets(Variables& v) {
  const int M = static_cast<int>(v.normali.rows());
  const double w = std::pow(v.vol_tot, 0.6666666666666666);
  std::vector<double> beta(static_cast<size_t>(M));
  OutFile o = OutFile::open(v.path("out.beta_facets.dat"));
  free_line(o, "#  Label_facet             beta=S/V^{2/3}");
  for (int i = 1; i <= M; ++i) {
    beta[static_cast<size_t>(i - 1)] = v.area_facet(i) / w;
    free_line(o, i, "       ", beta[static_cast<size_t>(i - 1)]);
  }
  o.close();
  free_line(v.console, " >>>>> out.beta_facets.dat  :: Given label of facet ==> its beta=S/V^(2/3)");
  return beta;
}

void write_groups(Variables& v) {
  const int N = static_cast<int>(v.gruppi.size());
  OutFile o = OutFile::open(v.path("out.groups.dat"));
  for (int k = 1; k <= N; ++k) free_line(o, v.gruppi(k), " = gruppi ( ", k, ")");
  o.close();
  free_line(v.console, " >>>>> out.groups.dat  :: Grouping the facets in the original groups (of Input file)");
}

// A family's beta is the sum over its planes, which follow those of the family
// before it.
void write_beta_groups(Variables& v, const std::vector<double>& beta) {
  static const Format group_line("(i10,10x,f20.10)");
  const int N = static_cast<int>(v.gruppi.size());
  OutFile o = OutFile::open(v.path("out.beta_groups.dat"));
  free_line(o, "#  Facet_group_label      beta_facet_group");
  size_t j = 0;
  for (int k = 1; k <= N; ++k) {
    double beta_gruppi = 0.0;
    for (int r = 0; r < v.gruppi(k); ++r) beta_gruppi = beta_gruppi + beta[j++];
    group_line.write(o, {k, beta_gruppi});
  }
  o.close();
  free_line(v.console, " >>>>> out.beta_groups.dat  :: Given the group ==> I know the beta of the group");
  free_line(v.console);
}

}  // namespace

void volumes_compute(Variables& v) {
  const Point bar_tot = barycentre(v);
  write_volumes(v, bar_tot);
  const std::vector<double> beta = write_beta_facets(v);
  write_groups(v);
  write_beta_groups(v, beta);
}

}  // namespace tavex
