#pragma once
// Open shapes: when the planes bound no solid, a direction along which they leave it open and a form that would
// close it.
#include <array>
#include <string>

#include "tavex/planes.hpp"

namespace tavex {

struct OpenDirection {
  bool open = false;  // the half-spaces of the planes contain a ray: the solid is unbounded
  // The direction [u v w] in the axes of the cell (u a1 + v a2 + w a3; the Cartesian axes without a cell), as the
  // smallest integers.
  std::array<long long, 3> uvw{};
  bool both_ways = false;  // open along -[u v w] too
  bool every_direction = false;  // no plane at all: open whichever way (uvw and form then [1 0 0])
  Hkl form{};  // a form whose normal has a component along the direction: (u v w) itself (its G . d = u^2 + v^2 + w^2)
};

// Whether the S and B planes of `planes` bound a solid, and if not, one direction along which they leave it open.
// A plane (h k l) keeps G . x <= w |G| with G = h b1 + k b2 + l b3 (a B plane the other side), so x = t [u v w]
// stays inside for every t > 0 exactly when every s (h u + k v + l w) <= 0 (s = 1 for S, -1 for B): the
// directions form a cone given by the Miller indices alone, whatever the cell and the w. Computed on the
// integers: when the indices span a plane or a line, the cone holds a line (a direction open both ways: the line
// they all are normal to, the smallest such integers); otherwise its edges are cross products of two normals, and
// the direction given is their sum (inside the cone). The direction's first non-zero component is positive when
// it is open both ways. Planes of other letters are left out. An empty intersection is not told apart.
OpenDirection open_direction(const Planes& planes);

// "[u v w]".
std::string direction_label(const std::array<long long, 3>& uvw);

// The console's and the summaries' sentence: "the planes leave the solid open along [0 0 1] (and [0 0 -1]): add a
// family whose normal has a component along it, e.g. {0 0 1}"; without any plane, that it is open in every direction.
// Empty when open.open is false.
std::string open_direction_text(const OpenDirection& open);

}  // namespace tavex
