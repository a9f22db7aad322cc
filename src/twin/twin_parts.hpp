#pragma once
// The pieces of the twinned construction, shared by its files and its tests.
#include <vector>

#include "tavex/twinned.hpp"

namespace tavex {

// A segment's place before its planes are made: the map from its crystal to the particle frame, its twin planes
// (outward Miller indices in its crystal) and the segment across each.
struct SegmentFrame {
  Mat3 map{};
  std::vector<Hkl> twins;
  std::vector<int> neighbours;
};

// The segments of a kind, in the order of TwinnedParticle::segments.
std::vector<SegmentFrame> segment_frames(TwinnedKind kind);

// The strain of a kind's segments (their common stretch).
TwinStrain segment_strain(TwinnedKind kind);

// m x (m by rows).
Vec3 mat_vec(const Mat3& m, const Vec3& x);

// The segment's planes in the particle frame, prepared (prepare_cartesian_planes): every family's planes mapped by
// `frame` (expand_families' order), then its twin planes at gamma_twin / 2 from the Wulff point, the whole segment
// moved so that the twin planes pass through the origin (the decahedron: the axis). Sets wulff_point.
Planes segment_planes(const Inputs& inputs, const SegmentFrame& frame, TwinnedKind kind, double twin_energy,
                      Vec3& wulff_point);

// The segment's fcc lattice of constant a: the cubic cell and its basis mapped by `map` (FillingLattice kind 0).
FillingLattice segment_lattice(const Mat3& map, double a);

// The union of the segments as one surface: fills particle.surface's planes and poly, faces, interior_vertices,
// twin_boundaries, reentrant_edges, flat_edges and twin_area from particle.segments (surface.inputs set).
// Errors: UsageError when a twin plane carries no facet.
void join_segments(TwinnedParticle& particle);

// The atoms of the segments' fillings, each shared one once: positions in segment order, each segment's in its
// filling order; holders[i] the segments holding atom i; members[k] the atoms of segment k (indices into positions).
struct JoinedAtoms {
  std::vector<Vec3> positions;
  std::vector<int> holders;
  std::vector<std::vector<size_t>> members;
};
JoinedAtoms join_atoms(const std::vector<const std::vector<Vec3>*>& fillings, double merge);

// The sites of the particle's atoms: the coordination over all atoms (the cutoff of the unstrained lattice), each
// surface atom on the outer faces of the segments holding it (a face's outermost layer taken over its segment's
// atoms), the kinds by the number of faces.
Sites twinned_sites(const TwinnedParticle& particle, const JoinedAtoms& atoms, double a, unsigned threads);

}  // namespace tavex
