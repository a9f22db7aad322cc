#pragma once
// Two measure functions over one polyhedron: the legacy measures (the legacy result files' numbers, computed
// from the vertices as those files print them, by the legacy formulas) and the exact measures (full precision,
// from the counter-clockwise polygons).
#include <optional>
#include <vector>

#include "tavex/inputs.hpp"
#include "tavex/planes.hpp"
#include "tavex/polyhedron.hpp"
#include "tavex/vec3.hpp"

namespace tavex {

struct LegacyMeasures {
  // Per vertex, its signed distance along the first base plane's normal from the parallel plane through the
  // origin, on the vertices at full precision (empty without a base plane).
  std::vector<double> heights;
  double height = 0.0;     // altezza: the largest of them, at least 0
  int highest_vertex = 0;  // numero_vertice: the 1-based label of that vertex, 0 without a base (or none above 0)
  // Per edge: its length on the printed vertices, and its direction, the cross product of the integer indices of
  // its first two shared planes (32-bit wrapping arithmetic, as the legacy files print it).
  std::vector<double> edge_lengths;
  std::vector<Hkl> edge_directions;
  // Per plane (M): the area of the fan of triangles from the barycentre over the walk's sides, and the barycentre,
  // the mean of the walk's placed vertices (both on the printed vertices; 0 and NaN for a plane without vertices).
  std::vector<double> facet_areas;
  std::vector<Vec3> facet_barycentres;
  Vec3 centre{};                        // bar_tot: mean of the printed vertices, apex of the pyramids (NaN: none)
  std::vector<double> pyramid_heights;  // M: the distance of the centre from each plane carrying a pyramid, else 0
  std::vector<double> pyramid_volumes;  // M: area * that distance / 3, from an area of tol.facet_area_volume on,
                                        // else 0
  double volume = 0.0;                  // vol_tot: their sum, in plane order
  std::vector<double> beta_planes;      // M: area / volume^(2/3)
  std::vector<double> beta_families;    // N: the sum over the family's planes
  bool has_base = false;                // the plane set has a base plane
  double base_area = 0.0;               // area_base: the first base plane's facet area (0 without)
  double aspect_ratio = 0.0;            // height / sqrt(base_area): Infinity (or NaN) without a base facet
};

// The legacy measures of `p` (every length in the unit of w).
LegacyMeasures legacy_measures(const Inputs& inputs, const Planes& planes, const Polyhedron& p);

// One plane's facet at full precision.
struct ExactFacet {
  Vec3 normal{};       // outward unit normal: unit for 'S', -unit for 'B'
  double area = 0.0;   // polygon area, unit^2 (0 without a facet)
  Vec3 barycentre{};   // area centroid (zero without a facet)
  double beta = 0.0;   // area / volume^(2/3)
};

struct ExactFamily {
  int planes = 0;           // planes of the family in the plane set
  int planes_on_solid = 0;  // of them, those carrying a facet
  double area = 0.0;        // sum over the family's planes, unit^2
  double area_fraction = 0.0;
  double beta = 0.0;        // sum of the planes' beta
};

struct ExactBase {
  double height = 0.0;             // largest vertex height along the base plane's unit normal from the origin, >= 0
  double height_above_base = 0.0;  // the largest vertex height measured from the base plane itself
  double base_area = 0.0;          // area of the first base plane's facet
  double base_width = 0.0;         // the largest distance between two vertices of that facet (0 without one)
  double aspect_ratio = 0.0;       // height / sqrt(base_area); infinite without a base facet
};

// The measures at full precision. Without a closed surface (ExactMeasures::closed false) the volume and what
// follows from it (shape factors, effective radius) mean nothing: callers show them as absent.
struct ExactMeasures {
  std::vector<ExactFacet> facets;    // M, plane order
  std::vector<ExactFamily> families;  // N, family order
  double area = 0.0;                  // unit^2
  double volume = 0.0;                // unit^3, by the divergence theorem
  double surface_energy = 0.0;        // sum of w A over the facets
  double weighted_surface_energy = 0.0;  // surface_energy / area
  double anisotropy = 0.0;            // sqrt(sum f (w - weighted)^2) / weighted, f = A / area
  double shape_factor = 0.0;          // area / volume^(2/3)
  double effective_radius = 0.0;      // (3 volume / 4 pi)^(1/3)
  double edge_length = 0.0;           // sum of the edge lengths
  std::optional<ExactBase> base;      // when the plane set has a base plane
};

// The exact measures of `p`.
ExactMeasures exact_measures(const Inputs& inputs, const Planes& planes, const Polyhedron& p);

}  // namespace tavex
