// Time of the site analysis on a million atoms and of the size search for 10^5 atoms.
// Usage: sites_timing [atoms, default 1000000]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "lattice_points.hpp"
#include "tavex/sites.hpp"

using namespace tavex;
using namespace tavex::test;

namespace {

// The steady clock never steps back, so a change of the system time cannot distort an interval.
double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Both plane distances scale with f, so the shape stays the same and the atom count grows roughly
// as f cubed.
std::vector<Face> truncated_octahedron(double f) {
  std::vector<Face> faces = family(1, 1, 1, 1.0 * f);
  for (const Face& g : family(1, 0, 0, 1.15 * f)) faces.push_back(g);
  return faces;
}

}  // namespace

int main(int argc, char** argv) {
  const long long target = argc > 1 ? std::atoll(argv[1]) : 1000000;
  const Lattice3 fcc = cubic_lattice("fcc", 1.0);
  // The fcc truncated octahedron (w111 = f, w100 = 1.15 f) of about `target` atoms.
  const auto count = [&](double f) {
    return static_cast<long long>(points_inside(fcc, truncated_octahedron(f), static_cast<int>(std::ceil(2 * f)) + 2).size());
  };
  auto t0 = std::chrono::steady_clock::now();
  const double f = std::cbrt(static_cast<double>(target) / 24.7);
  Atoms atoms;
  atoms.filled = true;
  atoms.lattice.vectors = fcc.vectors;
  atoms.lattice.basis = fcc.basis;
  atoms.positions = points_inside(fcc, truncated_octahedron(f), static_cast<int>(std::ceil(2 * f)) + 2);
  const double fill = seconds_since(t0);
  Planes planes;
  Polyhedron solid;
  for (const Face& g : truncated_octahedron(f)) {
    Plane p;
    const double len = std::sqrt(g.n[0] * g.n[0] + g.n[1] * g.n[1] + g.n[2] * g.n[2]);
    for (int k = 0; k < 3; ++k) p.unit[k] = g.n[k] / len;
    p.w = g.w;
    p.family = std::fabs(std::fabs(p.unit[0]) - std::fabs(p.unit[1])) < 1e-9 && std::fabs(p.unit[0]) > 0 ? 0 : 1;
    planes.planes.push_back(p);
    Facet facet;
    facet.polygon = {0, 1, 2};  // every plane carries a facet; the site test does not look at its corners
    solid.facets.push_back(facet);
  }
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::printf("atoms %zu (filling by the plain loop: %.3f s)\n", atoms.positions.size(), fill);
  double one = 0.0;
  for (unsigned threads : {1u, 4u, cores}) {
    t0 = std::chrono::steady_clock::now();
    const std::vector<int> cn = neighbour_counts(atoms.positions, lattice_facts(fcc.vectors, fcc.basis).cutoff, threads);
    const double t = seconds_since(t0);
    if (threads == 1) one = t;
    std::printf("neighbour_counts, %2u threads: %.3f s (%.0f ns per atom, ratio to 1 thread %.2f)\n", threads, t,
                1e9 * t / static_cast<double>(cn.size()), t / one);
  }
  t0 = std::chrono::steady_clock::now();
  const Sites s = atom_sites(atoms, planes, solid, 2, 1);
  std::printf("atom_sites, 1 thread: %.3f s; surface %lld, facet %lld, edge %lld, corner %lld, other %lld\n",
              seconds_since(t0), s.surface, s.by_kind[1], s.by_kind[2], s.by_kind[3], s.by_kind[4]);

  t0 = std::chrono::steady_clock::now();
  const SizeByCount r = size_by_atom_count(count, 100000);
  const double search = seconds_since(t0);
  t0 = std::chrono::steady_clock::now();
  count(r.factor);
  const double once = seconds_since(t0);
  std::printf("size_by_atom_count(10^5): count %lld at factor %.6f, %d counts, %.3f s (%.1f fillings)\n", r.count,
              r.factor, r.evaluations, search, search / once);
  return 0;
}
