// Every export of a run in one length unit: the model's lengths, computed in the input's unit, converted once.
#include "app/cli.hpp"
#include "exports/exports.hpp"

namespace tavex {

namespace {

struct Scale {
  LengthUnit from, to;
  double length(double x) const { return length_in_unit(x, from, to); }
  double area(double x) const { return length(length(x)); }
  double volume(double x) const { return length(area(x)); }
  Vec3 point(const Vec3& p) const { return {length(p[0]), length(p[1]), length(p[2])}; }
};

}  // namespace

// Through ångström: nm to ångström is a product by 10, ångström to nm a quotient by 10, each rounded once.
double length_in_unit(double x, LengthUnit from, LengthUnit to) {
  return from == to ? x : x * angstrom_per_unit(from) / angstrom_per_unit(to);
}

Model in_export_unit(const Model& m, LengthUnit from, LengthUnit to) {
  const Scale s{from, to};
  Model e = m;
  // w is a length here (a distance from the Wulff point), and the surface energy Sum w A a volume.
  for (Family& f : e.inputs.families) f.w = s.length(f.w);
  e.inputs.control.lattice_constant = s.length(e.inputs.control.lattice_constant);
  if (auto& l = e.inputs.crystal.lattice) {
    *l = lattice_from_parameters(s.length(l->a), s.length(l->b), s.length(l->c), l->alpha, l->beta, l->gamma);
  }
  for (Plane& p : e.planes.planes) {
    p.w = s.length(p.w);
    p.rhs = s.length(p.rhs);
  }
  for (Vec3& v : e.poly.vertices) v = s.point(v);
  // The legacy parts belong to the legacy files, in the input's unit: no export reads them.
  e.poly.printed_vertices.clear();
  e.legacy = LegacyMeasures{};
  ExactMeasures& x = e.exact;
  for (ExactFacet& f : x.facets) {
    f.area = s.area(f.area);
    f.barycentre = s.point(f.barycentre);
  }
  for (ExactFamily& f : x.families) f.area = s.area(f.area);
  x.area = s.area(x.area);
  x.volume = s.volume(x.volume);
  x.surface_energy = s.volume(x.surface_energy);
  x.weighted_surface_energy = s.length(x.weighted_surface_energy);
  x.effective_radius = s.length(x.effective_radius);
  x.edge_length = s.length(x.edge_length);
  if (x.base) {
    x.base->height = s.length(x.base->height);
    x.base->height_above_base = s.length(x.base->height_above_base);
    x.base->base_area = s.area(x.base->base_area);
    x.base->base_width = s.length(x.base->base_width);
  }
  // The sizes asked and reached, the base's place; an interface energy read as an energy (with an energy unit)
  // keeps its value, as the facets' energies do.
  SizeByAtoms& z = e.size;
  z.reached = z.volume > 0.0 ? s.volume(z.reached) : s.length(z.reached);
  z.diameter = s.length(z.diameter);
  z.volume = s.volume(z.volume);
  InterfacePlacement& b = e.interface;
  b.distance = s.length(b.distance);
  b.free_extent = s.length(b.free_extent);
  b.opposite_extent = s.length(b.opposite_extent);
  if (e.energies.unit == EnergyUnit::none) b.energy = s.length(b.energy);
  FillingLattice& lat = e.atoms.lattice;
  lat.a = s.length(lat.a);
  lat.c = s.length(lat.c);
  for (Vec3& v : lat.vectors) v = s.point(v);
  for (Vec3& b : lat.basis) b = s.point(b);
  for (Vec3& p : e.atoms.positions) p = s.point(p);
  return e;
}

}  // namespace tavex
