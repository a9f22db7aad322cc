#!/usr/bin/python3
"""Times pymatgen's WulffShape on the shape of the typical case (fcc, cubic
lattice a = 1, surface energies {111} 1.0, {100} 1.15, {110} 1.22), in-process
after the import. Prints: best seconds, median seconds, facets, volume.
Runs under Debian's python3 (python3-pymatgen); only the benchmark uses it."""
import statistics
import sys
import time

from pymatgen.analysis.wulff import WulffShape
from pymatgen.core.lattice import Lattice

repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 20
lattice = Lattice.cubic(1.0)
millers = [(1, 1, 1), (1, 0, 0), (1, 1, 0)]
energies = [1.0, 1.15, 1.22]
times = []
shape = None
for _ in range(repeats):
    t0 = time.perf_counter()
    shape = WulffShape(lattice, millers, energies)
    times.append(time.perf_counter() - t0)
facets = sum(1 for f in shape.facets if f.points)
print(f"{min(times):.6f} {statistics.median(times):.6f} {len(shape.wulff_convex.simplices)} {shape.volume:.6f}")
