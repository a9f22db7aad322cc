#pragma once
// The tolerances of the atom-site analysis, each with the reason for its size.
namespace tavex::tolerance {

// Two lattice distances or two projections on a normal are the same when they differ by less than this
// fraction of the lattice's longest translation vector. The values come from sums of a few products of
// numbers of that size, so rounding leaves them about 1e-15 of it apart; the closest distinct values the
// site analysis must tell apart (neighbour shells, layers of Miller planes with indices up to a few hundred)
// are more than 1e-4 of it apart. 1e-9 sits far from both.
inline constexpr double kLatticeRelative = 1e-9;

// The bisection on the size factor stops when the bracket is narrower than this fraction of the factor:
// the factors at which a lattice point crosses a plane of a particle of up to 10^9 atoms are spaced by more
// than 1e-9 of the factor, so the bracket then holds a single step of the count.
inline constexpr double kFactorRelative = 1e-13;

}  // namespace tavex::tolerance
