#!/usr/bin/python3
"""The Python module against its peers, side by side in one run (Debian's python3 with pymatgen, scipy, ASE):

  typical   the typical particle (fcc, {111} 1.0, {100} 1.15, {110} 1.22: 26 planes): tavex.Particle with its area
            fractions, against pymatgen's WulffShape and scipy's HalfspaceIntersection + ConvexHull of the same
            planes (volume and area from qhull)
  atoms     5,000 atoms of gold ({111} 1.283, {100} 1.627, {110} 1.5, fcc a = 4.08 A): Particle.atoms(natoms=5000)
            against ASE's wulff_construction(size=5000)
  threads   2,000 particles (random cubic forms) on 1 thread and on 8 threads of a ThreadPoolExecutor

Each round times a batch of every contender in turn; the figures are medians over the rounds, and each ratio is
the median of the ratios measured within one round (the host's speed moves less within a round than across).

    bench/python_bench.py [--module build/python] [--rounds 15] [--cases typical,atoms,threads]
"""
import argparse
import hashlib
import itertools
import os
import random
import statistics
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np

TYPICAL = {(1, 1, 1): 1.0, (1, 0, 0): 1.15, (1, 1, 0): 1.22}
GOLD3 = {(1, 1, 1): 1.283, (1, 0, 0): 1.627, (1, 1, 0): 1.5}


def batch_time(fn, n):
    t0 = time.perf_counter()
    for _ in range(n):
        fn()
    return (time.perf_counter() - t0) / n


def contest(contenders, rounds, budget=0.05):
    """contenders: {name: fn}. Per-call seconds of every round, each batch sized to about `budget` seconds."""
    sizes = {}
    for name, fn in contenders.items():
        one = batch_time(fn, 1)
        sizes[name] = max(1, int(budget / max(one, 1e-7)))
    times = {name: [] for name in contenders}
    for _ in range(rounds):
        for name, fn in contenders.items():
            times[name].append(batch_time(fn, sizes[name]))
    return times


def ratio(times, slow, fast):
    return statistics.median(s / f for s, f in zip(times[slow], times[fast]))


def fmt(seconds):
    if seconds < 1e-3:
        return f"{seconds * 1e6:.1f} us"
    if seconds < 1:
        return f"{seconds * 1e3:.2f} ms"
    return f"{seconds:.3f} s"


def cubic_planes(energies):
    normals, ws = [], []
    for form, w in energies.items():
        seen = set()
        for perm in itertools.permutations(form):
            for signs in itertools.product((1, -1), repeat=3):
                n = tuple(s * i for s, i in zip(signs, perm))
                if n not in seen:
                    seen.add(n)
                    normals.append(np.array(n, float) / np.linalg.norm(n))
                    ws.append(w)
    return np.array(normals), np.array(ws)


def typical(tavex, rounds, rows):
    from pymatgen.analysis.wulff import WulffShape
    from pymatgen.core.lattice import Lattice
    from scipy.spatial import ConvexHull, HalfspaceIntersection

    lattice = Lattice.cubic(1.0)
    forms, energies = list(TYPICAL), list(TYPICAL.values())
    normals, ws = cubic_planes(TYPICAL)
    halfspaces = np.hstack([normals, -ws[:, None]])
    origin = np.zeros(3)

    def scipy_shape():
        hull = ConvexHull(HalfspaceIntersection(halfspaces, origin).intersections)
        return hull.volume, hull.area

    p = tavex.Particle(TYPICAL)
    wulff = WulffShape(lattice, forms, energies)
    vol, area = scipy_shape()
    assert len(normals) == 26
    assert abs(p.volume - wulff.volume) < 1e-9 * p.volume and abs(p.volume - vol) < 1e-9 * p.volume
    assert abs(p.surface_area - area) < 1e-9 * area
    times = contest({
        "tavex": lambda: tavex.Particle(TYPICAL).area_fraction_dict,
        "engine": lambda: tavex._tavex.build([("S", 1, 1, 1, 1.0, 1), ("S", 1, 0, 0, 1.15, 1),
                                              ("S", 1, 1, 0, 1.22, 1)], "cubic:1", "m-3m"),
        "pymatgen": lambda: WulffShape(lattice, forms, energies),
        "scipy": scipy_shape,
    }, rounds)
    med = {k: statistics.median(v) for k, v in times.items()}
    rows.append(("typical (26 planes): tavex.Particle + area fractions", fmt(med["tavex"]),
                 f"engine call alone {fmt(med['engine'])}", ""))
    rows.append(("  pymatgen WulffShape, same forms", fmt(med["pymatgen"]), f"{ratio(times, 'pymatgen', 'tavex'):.1f} x",
                 ">= 50 x"))
    rows.append(("  scipy HalfspaceIntersection + ConvexHull, same 26 planes", fmt(med["scipy"]),
                 f"{ratio(times, 'scipy', 'tavex'):.1f} x", ">= 10 x"))
    return {"pymatgen": ratio(times, "pymatgen", "tavex") >= 50, "scipy": ratio(times, "scipy", "tavex") >= 10}


def atoms(tavex, rounds, rows):
    from ase.cluster import wulff_construction

    p = tavex.Particle(GOLD3, lattice="cubic:4.08")
    n_ours = len(p.atoms(structure="fcc", natoms=5000, element="Au"))
    n_ase = len(wulff_construction("Au", list(GOLD3), list(GOLD3.values()), 5000, "fcc", latticeconstant=4.08))
    times = contest({
        "tavex": lambda: p.atoms(structure="fcc", natoms=5000, element="Au"),
        "ase": lambda: wulff_construction("Au", list(GOLD3), list(GOLD3.values()), 5000, "fcc",
                                          latticeconstant=4.08),
    }, max(3, rounds // 3), budget=0.2)
    med = {k: statistics.median(v) for k, v in times.items()}
    rows.append((f"atoms(natoms=5000): {n_ours} atoms with sites", fmt(med["tavex"]), "", ""))
    rows.append((f"  ASE wulff_construction(size=5000): {n_ase} atoms", fmt(med["ase"]),
                 f"{ratio(times, 'ase', 'tavex'):.1f} x", ">= 20 x"))
    return {"ase": ratio(times, "ase", "tavex") >= 20}


def threads(tavex, rounds, rows):
    rng = random.Random(2000)
    forms = [(1, 0, 0), (1, 1, 0), (2, 1, 0), (2, 1, 1), (3, 1, 1), (2, 2, 1), (3, 2, 1)]
    sets = [{(1, 1, 1): 1.0, **{f: rng.uniform(1.0, 1.5) for f in rng.sample(forms, rng.randint(1, 4))}}
            for _ in range(2000)]

    def one(e):
        return tavex.Particle(e, lattice="cubic:4.08").area_fraction_dict

    pool = ThreadPoolExecutor(max_workers=8)
    assert list(pool.map(one, sets)) == [one(e) for e in sets]
    # The floor of the same pool: a standard-library call that drops the GIL for as long as a particle takes
    # (sha256 of a block sized to the particle's time), 2,000 times.
    per_particle = batch_time(lambda: [one(e) for e in sets], 1) / len(sets)
    block = b"x" * 4096
    per_block = batch_time(lambda: hashlib.sha256(block).digest(), 2000)
    block = b"x" * max(4096, int(4096 * per_particle / per_block))

    def floor_one(_):
        return hashlib.sha256(block).digest()

    items = range(len(sets))
    times = contest({"serial": lambda: [one(e) for e in sets], "threads": lambda: list(pool.map(one, sets)),
                     "floor serial": lambda: [floor_one(i) for i in items],
                     "floor threads": lambda: list(pool.map(floor_one, items))},
                    rounds, budget=0.0)
    pool.shutdown()
    med = {k: statistics.median(v) for k, v in times.items()}
    share = 1 / ratio(times, "serial", "threads")
    shares = sorted(t / s for s, t in zip(times["serial"], times["threads"]))
    rows.append(("2000 particles, one thread", fmt(med["serial"]), f"{fmt(med['serial'] / 2000)} a particle", ""))
    rows.append(("  8 threads (ThreadPoolExecutor)", fmt(med["threads"]),
                 f"{share:.2f} of one thread ({shares[0]:.2f} to {shares[-1]:.2f} over the rounds)",
                 "<= 1/3 on 15 cores"))
    floor = 1 / ratio(times, "floor serial", "floor threads")
    rows.append(("  the pool's floor: sha256 calls without the GIL, as long", fmt(statistics.median(times["floor threads"])),
                 f"{floor:.2f} of one thread ({fmt(statistics.median(times['floor serial']) / 2000)} a call)", ""))
    return {"threads": share <= 1 / 3}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--module", default=os.path.join(here, "..", "build", "python"),
                    help="the folder holding the tavex package (default build/python)")
    ap.add_argument("--rounds", type=int, default=15)
    ap.add_argument("--cases", default="typical,atoms,threads")
    args = ap.parse_args()
    sys.path.insert(0, os.path.abspath(args.module))
    import tavex

    print(f"tavex {tavex.__version__} from {os.path.dirname(tavex.__file__)}; {os.cpu_count()} cores; "
          f"medians of {args.rounds} rounds")
    rows, met = [], {}
    for case in args.cases.split(","):
        met.update({"typical": typical, "atoms": atoms, "threads": threads}[case](tavex, args.rounds, rows))
    width = max(len(r[0]) for r in rows)
    print(f"| {'case'.ljust(width)} | time | ratio | target |")
    print(f"|{'-' * (width + 2)}|---|---|---|")
    for r in rows:
        print(f"| {r[0].ljust(width)} | {r[1]} | {r[2]} | {r[3]} |")
    for name, ok in met.items():
        print(f"target {name}: {'met' if ok else 'NOT met'}")


if __name__ == "__main__":
    main()
