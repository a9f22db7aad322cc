#pragma once
// The Winterbottom construction from energies: a particle on a substrate, its base facet placed by the interface
// energy G = gamma_interface - gamma_substrate instead of by a distance.
#include "tavex/inputs.hpp"

namespace tavex {

struct InterfacePlacement {
  bool placed = false;   // an interface energy was given
  double energy = 0.0;   // G, in the unit of the facet values
  int family = -1;       // the 0-based B family whose w it set
  // The base plane's distance from the Wulff point along its outward normal: G (times the size factor once the
  // solid is sized; callers that scale every w scale this too).
  double distance = 0.0;
  double free_extent = 0.0;      // the free shape's extent along the base's outward normal (infinite when the
                                 // free shape is open)
  double opposite_extent = 0.0;  // and along the opposite normal
  bool free = false;             // G at or beyond free_extent: the free shape stands, the base carries no facet
};

// Places the first B family's planes at distance `energy` (G, in the units of the other values; negative allowed)
// from the Wulff point along the first base plane's outward normal: that family's w becomes -G (a base plane
// keeps unit . x >= w, its outward normal is -unit). The free shape (the S families alone, on the crystal's cell)
// gives the two extents: G at or beyond the extent along the outward normal leaves the free shape (the plane is
// put just beyond it, so that it carries no facet), G at or below minus the extent along the opposite normal
// leaves no solid. threads: of the free shape's vertex search (0: every core).
// Errors: UsageError for no B family, a G that is not finite, and a G that leaves no solid (the message gives the
// extent).
InterfacePlacement place_interface(Inputs& inputs, double energy, unsigned threads = 1);

}  // namespace tavex
