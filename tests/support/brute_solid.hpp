#pragma once
// A test oracle for the model parts: the planes of a few facet families and their meeting points by brute force
// (every plane triple intersected by Cramer's rule on the unit normals, the inside test in doubles). Slow and plain
// on purpose: it shares nothing with the program's expansion or vertex search; the polyhedron is the engine's
// build_polyhedron of these points, the topology the exports and the exact measures are tested on.
#include <array>
#include <string>
#include <vector>

#include "tavex/atoms.hpp"
#include "tavex/inputs.hpp"
#include "tavex/planes.hpp"
#include "tavex/model.hpp"
#include "tavex/search.hpp"

namespace tavex::test {

struct FamilySpec {
  char type = 'S';
  std::array<int, 3> hkl{};
  double w = 1.0;
  int code = 0;  // 1, 2, 4, 0 (4mm images about z), -1 (4/mmm)
};

// Every meeting point of three planes (i < j < k) inside every plane, in triple order.
std::vector<VertexRecord> brute_records(const Planes& planes);

// The model of the families: inputs and planes (images without repeats), poly = build_polyhedron of their
// brute_records, exact = exact_measures; no atoms.
Model brute_model(const std::string& title, const std::vector<FamilySpec>& families);

// The shapes the export tests use, with the families of the examples.
struct ShapeCase {
  std::string name;
  std::vector<FamilySpec> families;
  bool cubic = false;  // every family is a whole cubic form: a cubic-lattice Wulff code builds the same solid
};
ShapeCase cube_case();                  // examples/cube: edge 2
ShapeCase octahedron_case();            // {111} at w = 1
ShapeCase truncated_octahedron_case();  // examples/fcc-nanoparticle: {111} 1.283, {100} 1.627
ShapeCase supported_case();             // examples/supported-particle: the same on a base at z = 0.3

// Fills m.atoms with the fcc lattice points of constant a (one at the origin) inside the solid.
void fill_fcc(Model& m, double a);

}  // namespace tavex::test
