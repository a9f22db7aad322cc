#pragma once
// The tolerances of the crystal module, each with its reason.

namespace tavex::crystal_tol {

// A group fits a lattice when R^T g R = g to this fraction of the largest g_ii: cell parameters
// are typed with about six significant digits, and a mismatch beyond that is a different cell.
inline constexpr double kMetric = 1e-6;

// A cell closes when det g / (a b c)^2 = 1 - cos^2 alpha - cos^2 beta - cos^2 gamma
// + 2 cos alpha cos beta cos gamma exceeds this: below it the cell's volume is under 1e-6 of
// a b c and the reciprocal vectors (normals) lose their digits.
inline constexpr double kCellVolume2 = 1e-12;

}  // namespace tavex::crystal_tol
