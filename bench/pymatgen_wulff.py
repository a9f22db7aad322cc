#!/usr/bin/python3
"""Times pymatgen's WulffShape in-process after the import, on the families of a
bench case: typical (fcc, cubic lattice a = 1, surface energies {111} 1.0,
{100} 1.15, {110} 1.22) or thousand [TOP] (every family with indices up to TOP,
energies as the case's w). Prints: best seconds, median seconds, hull
simplices, volume. Runs under Debian's python3 (python3-pymatgen); only the
benchmark uses it.
    pymatgen_wulff.py REPEATS [typical | thousand TOP]"""
import os
import statistics
import sys
import time

from pymatgen.analysis.wulff import WulffShape
from pymatgen.core.lattice import Lattice

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402

repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 20
case = sys.argv[2] if len(sys.argv) > 2 else "typical"
lattice = Lattice.cubic(1.0)
if case == "typical":
    millers = [(1, 1, 1), (1, 0, 0), (1, 1, 0)]
    energies = [1.0, 1.15, 1.22]
else:
    seen = {}
    for _, n, w, _ in cases.thousand_families(int(sys.argv[3]) if len(sys.argv) > 3 else 6):
        seen.setdefault(tuple(n), w)
    millers = list(seen)
    energies = [seen[m] for m in millers]
times = []
shape = None
for _ in range(repeats):
    t0 = time.perf_counter()
    shape = WulffShape(lattice, millers, energies)
    times.append(time.perf_counter() - t0)
print(f"{min(times):.6f} {statistics.median(times):.6f} {len(shape.wulff_convex.simplices)} {shape.volume:.6f}")
