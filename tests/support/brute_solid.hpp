#pragma once
// A test oracle for the model parts: the solid of a few facet families by brute force (every plane
// triple intersected, the inside test in doubles, coincident points merged). Slow and plain on purpose:
// it shares nothing with the program's stages.
#include <array>
#include <string>
#include <vector>

#include "tavex/atoms.hpp"
#include "tavex/inputs.hpp"
#include "tavex/planes.hpp"
#include "tavex/solid.hpp"

namespace tavex::test {

struct FamilySpec {
  char type = 'S';
  std::array<int, 3> hkl{};
  double w = 1.0;
  int code = 0;  // 1, 2, 4, 0 (4mm images about z), -1 (4/mmm)
};

struct ModelParts {
  Inputs inputs;
  Planes planes;
  Solid solid;  // vertices, vertices_exact, vertex_planes, edges
  Atoms atoms;
};

// The planes of the families (images without repeats), the vertices and edges of their solid.
ModelParts brute_model(const std::string& title, const std::vector<FamilySpec>& families);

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

// Fills parts.atoms with the fcc lattice points of constant a (one at the origin) inside the solid.
void fill_fcc(ModelParts& parts, double a);

}  // namespace tavex::test
