#pragma once
// The export formats: the solid at full precision and the files written from it. Every writer creates its
// file in Options::dir atomically (a temporary file in the same directory, renamed over the target) and
// throws FileError when it cannot.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/options.hpp"
#include "model/atoms.hpp"
#include "model/inputs.hpp"
#include "model/model.hpp"
#include "model/sites.hpp"
#include "model/planes.hpp"
#include "model/solid.hpp"

namespace tavex {

using Vec3 = std::array<double, 3>;

// One plane's facet. polygon: 0-based vertex indices, counter-clockwise seen from outside, not closed;
// empty when the plane carries no facet (it misses the solid, touches it in a point or an edge, or
// repeats an earlier plane).
struct ExactFacet {
  std::vector<int> polygon;
  Vec3 normal{};      // outward unit normal: unit for 'S', -unit for 'B'
  double area = 0.0;  // exact polygon area, unit²
  Vec3 barycentre{};  // area centroid, unit; zero without a facet
  double beta = 0.0;  // area / volume^(2/3)
};

struct ExactFamily {
  int planes = 0;           // planes of the family in the plane set
  int planes_on_solid = 0;  // of them, those carrying a facet
  double area = 0.0;        // sum over the family's planes, unit²
  double area_fraction = 0.0;
  double beta = 0.0;        // sum of the planes' beta
};

struct ExactBase {
  double height = 0.0;        // largest vertex height along the base plane's unit normal, from the origin, >= 0
  double height_above_base = 0.0;  // the largest vertex height measured from the base plane itself
  double base_area = 0.0;     // area of the first base plane's facet
  double aspect_ratio = 0.0;  // height / sqrt(base_area); infinite without a base facet
};

// The solid at full precision, every measure the exports give.
struct ExactSolid {
  std::vector<Vec3> vertices;               // Solid::vertices_exact
  std::vector<ExactFacet> facets;           // M, plane order
  std::vector<std::array<int, 2>> edges;    // polygon sides, first < second, sorted
  std::vector<ExactFamily> families;        // N, family order
  bool closed = false;       // every side is shared by two facets in opposite directions and V - E + F = 2
  int faces = 0;             // planes carrying a facet
  double area = 0.0;         // unit²
  double volume = 0.0;       // unit³, by the divergence theorem
  double surface_energy = 0.0;           // sum of w A over the facets
  double weighted_surface_energy = 0.0;  // surface_energy / area
  double anisotropy = 0.0;   // sqrt(sum f (w - weighted)²) / weighted, f = A / area
  double shape_factor = 0.0;       // area / volume^(2/3)
  double effective_radius = 0.0;   // (3 volume / 4 pi)^(1/3)
  double edge_length = 0.0;        // sum of the edge lengths
  std::optional<ExactBase> base;   // when the plane set has a base plane
};

// The outward unit normal of a plane: unit for an 'S' plane, -unit for a 'B' plane.
Vec3 outward_normal(const Plane& plane);

// The vertices on plane `p` (0-based) that the vertex list puts there, ordered counter-clockwise around
// `normal` (seen from the side it points to). Fewer than three vertices: returned as found.
std::vector<int> facet_polygon(int p, const Vec3& normal, const std::vector<Vec3>& vertices,
                               const std::vector<std::vector<int>>& vertex_planes);

// The area and area centroid of a planar polygon (vertex indices into `vertices`), its area signed
// positive when it winds counter-clockwise around `normal`. Fewer than three vertices: 0 and the origin.
struct PolygonMeasure {
  double area = 0.0;
  Vec3 centroid{};
};
PolygonMeasure polygon_measure(const std::vector<int>& polygon, const std::vector<Vec3>& vertices,
                               const Vec3& normal);

// The edges of the facets: every polygon side once, first < second, sorted.
std::vector<std::array<int, 2>> facet_edges(const std::vector<ExactFacet>& facets);

// True when every polygon side is used by exactly two facets in opposite directions, every vertex lies on
// a facet and V - E + F = 2.
bool is_closed_surface(const std::vector<ExactFacet>& facets, size_t vertex_count, size_t edge_count);

// The solid at full precision from the model parts: Solid::vertices_exact and vertex_planes, the planes
// and their families. The legacy (rounded) polygons and measures are not used.
ExactSolid exact_solid(const Inputs& inputs, const Planes& planes, const Solid& solid);

// The scalar measures of `s` (area, volume, beta, families, energies, base) from its facets.
void solid_measures(ExactSolid& s, const Inputs& inputs, const Planes& planes);

// Writes `bytes` to dir/name: a temporary file in dir, flushed and renamed over the target.
// Throws FileError naming the file when it cannot.
void write_atomically(const std::filesystem::path& dir, const std::string& name, const std::string& bytes);

// The shortest decimal form that reads back to the same double (std::to_chars); "null" is the
// caller's business for a non-finite value.
std::string format_real(double x);

// `text` as a JSON string literal, quotes included: '"', '\\' and control characters escaped, valid UTF-8
// kept, a byte that is not part of valid UTF-8 taken as Latin-1.
std::string json_string(const std::string& text);

// The writers. Each returns the bytes of its file(s); write_exports writes them.
std::string stl_bytes(const ExactSolid& s, const std::string& title);          // out.solid.stl
std::string obj_text(const ExactSolid& s, const Inputs& inputs, const Planes& planes);  // out.solid.obj
std::string mtl_text(const Inputs& inputs);                                    // out.solid.mtl
std::string vtk_text(const ExactSolid& s, const Inputs& inputs, const Planes& planes);  // out.solid.vtk
std::string geo_text(const ExactSolid& s, const Inputs& inputs, const Planes& planes);  // out.solid.geo
// out.summary.json (the fields: JSON-SCHEMA.md / README). atom_positions: also atoms.positions, in the
// input's length unit, as the viewer page embeds them. The atoms block carries the sites when
// sites.analysed, and the --atoms factor when size.target > 0.
std::string json_text(const ExactSolid& s, const Inputs& inputs, const Planes& planes, const Atoms& atoms,
                      LengthUnit unit, bool atom_positions = false, const Sites& sites = Sites{},
                      const SizeByAtoms& size = SizeByAtoms{});
// out.atoms.xyz; with sites.analysed each atom also carries its cn and site (properties cn:I:1, site:S:1).
std::string xyz_text(const ExactSolid& s, const Inputs& inputs, const Atoms& atoms, const std::string& element,
                     LengthUnit unit, const Sites& sites = Sites{});
std::string lammps_text(const ExactSolid& s, const Inputs& inputs, const Atoms& atoms,
                        const std::string& element, LengthUnit unit);          // out.atoms.lmp

// A family's unique display name: "<type> h k l", with " #k" (1-based family index) appended when an
// earlier family has the same type and indices.
std::string family_name(const Inputs& inputs, int family);

// The atoms' bounding box in ångström: the solid's vertices and the atoms, widened by one lattice constant.
struct AtomBox {
  Vec3 lo{}, hi{};
};
AtomBox atom_box(const ExactSolid& s, const Atoms& atoms, LengthUnit unit);

// Writes every format in options.exports (already resolved against the run, see resolve_exports) into
// options.dir: out.solid.stl, out.solid.obj + out.solid.mtl, out.solid.vtk, out.solid.geo,
// out.summary.json, out.atoms.xyz, out.atoms.lmp, out.view.html (the page embeds the summary and the atoms),
// from the finished model (its sites and --atoms size when the run computed them).
// Throws FileError when a file cannot be written.
void write_exports(const Options& options, const Model& model);

}  // namespace tavex
