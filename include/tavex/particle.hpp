#pragma once
// The whole construction in one call: from facet families to the polyhedron, its measures and, when asked, its
// atoms and their sites. For callers that want the result, not the legacy files (the Python module, the batch
// mode, programs of their own). Nothing is read, written or printed.
#include <optional>
#include <vector>

#include "tavex/inputs.hpp"
#include "tavex/model.hpp"

namespace tavex {

// How one construction runs.
struct BuildOptions {
  // Threads of this construction (0: every core). A caller running many constructions at once gives each 1.
  unsigned threads = 1;
  // The filling: off by default. kind, a and c as filling_lattice takes them.
  bool fill = false;
  int lattice_kind = 3;
  double lattice_constant = 1.0;
  double hexagonal_c = 0.0;
  bool sort_by_z = false;  // the rows of the atoms by falling z (Atoms::order)
  bool sites = false;      // analyse the atom sites (with the filling)
  // Scale every family's w by one common factor so that the filling holds the atom count closest to this
  // (ties: the smaller); implies the filling.
  std::optional<long long> atoms_target;
};

// Settles and classifies every family (settle_family, classify_family; families numbered from 1, on lines 2, 3,
// ... of control.facet_file for the messages) into the Inputs of a construction.
// Errors: InputError for a family the construction cannot take (see settle_family, classify_family), and for
// values too large to give finite planes (check_families_finite).
Inputs make_inputs(const std::vector<FamilyInput>& families, const Crystal& crystal = {}, const Control& control = {});

// Builds the model of `inputs`: the planes (expand_families, prepare_planes on the crystal's cell), the inside
// points by the output-sensitive search (inside_records), the polyhedron, both measure sets and, as `options`
// asks, the size by atom count, the atoms and their sites. Every length in the unit of w.
// Errors: InputError (a value the construction cannot take), UsageError (a size no scale reaches, a filling that
// does not fit the cell), InternalError.
Model build_model(Inputs inputs, const BuildOptions& options = {});

}  // namespace tavex
