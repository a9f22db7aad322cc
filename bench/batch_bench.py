#!/usr/bin/python3
"""The batch mode's speed and memory, with its peers in the same run: scipy's HalfspaceIntersection + ConvexHull
(the shape, its volume and area from the same planes) and pymatgen's WulffShape (the same families and energies
on a cubic cell).

    /usr/bin/python3 bench/batch_bench.py --bin build/tavex [--shapes 100000] [--many 1000] [--memory 1000000]
                                           [--no-peers] [--work DIR]

Rows:
  typical     gold, {111} {100} {110} expanded by m-3m (26 planes), every record's energies a little different:
              tavex batch on all cores, on one (--threads 1), scipy and pymatgen per shape on one core
  many        shapes of about 1100 planes (every family with indices up to 5, energies within 10 %): tavex batch
              on one core and on all, scipy per shape
  memory      10^6 typical records streamed through tavex batch on all cores: peak resident memory
Each tavex figure is the best of --repeat runs; its output goes to /dev/null. Needs Debian's python3-scipy and
python3-pymatgen (under /usr/bin/python3) and /usr/bin/time for the memory row.
"""
import argparse
import itertools
import json
import math
import os
import random
import subprocess
import sys
import tempfile
import time

TYPICAL = [((1, 1, 1), 1.0), ((1, 0, 0), 1.15), ((1, 1, 0), 1.22)]


def cubic_images(hkl):
    """The m-3m images of (h k l): every permutation with every sign, repeats left out."""
    seen = []
    for p in itertools.permutations(hkl):
        for s in itertools.product((1, -1), repeat=3):
            v = tuple(a * b for a, b in zip(p, s))
            if v not in seen:
                seen.append(v)
    return seen


def many_families(top=5):
    fams = []
    for h in range(top + 1):
        for k in range(h + 1):
            for l in range(k + 1):
                if h and math.gcd(math.gcd(h, k), l) == 1:
                    fams.append((h, k, l))
    return fams


def typical_sets(n, seed=27):
    rng = random.Random(seed)
    return [[(hkl, w * rng.uniform(0.97, 1.03)) for hkl, w in TYPICAL] for _ in range(n)]


def many_sets(n, seed=28):
    rng = random.Random(seed)
    fams = many_families()
    return [[(hkl, rng.uniform(1.0, 1.1)) for hkl in fams] for _ in range(n)]


def record(i, families):
    return {"id": i, "facets": [{"hkl": list(hkl), "energy": w} for hkl, w in families], "point_group": "m-3m"}


def write_records(path, sets, count=None):
    """`count` records cycling through `sets`."""
    count = len(sets) if count is None else count
    lines = [json.dumps(record(i, s)) + "\n" for i, s in enumerate(sets)]
    with open(path, "w") as f:
        for i in range(count):
            f.write(lines[i % len(lines)])


def time_batch(tavex, path, args, repeat):
    best = math.inf
    for _ in range(repeat):
        with open(path, "rb") as src, open(os.devnull, "wb") as sink:
            t0 = time.perf_counter()
            p = subprocess.run([tavex, "batch", *args], stdin=src, stdout=sink, stderr=subprocess.PIPE)
            wall = time.perf_counter() - t0
        if p.returncode != 0:
            raise RuntimeError(f"tavex batch {args} failed ({p.returncode}): {p.stderr.decode()[:500]}")
        best = min(best, wall)
    return best


def scipy_per_shape(sets, repeat):
    import numpy as np
    from scipy.spatial import ConvexHull, HalfspaceIntersection

    planes = [(np.array(img, float) / math.sqrt(sum(c * c for c in img)), fam)
              for fam, (hkl, _) in enumerate(sets[0]) for img in cubic_images(hkl)]
    normals = np.array([n for n, _ in planes])
    family_of = np.array([f for _, f in planes])
    origin = np.zeros(3)
    best = math.inf
    for _ in range(repeat):
        t0 = time.perf_counter()
        for families in sets:
            w = np.array([w for _, w in families])[family_of]
            hs = HalfspaceIntersection(np.hstack([normals, -w[:, None]]), origin)
            hull = ConvexHull(hs.intersections)
            _ = hull.volume, hull.area
        best = min(best, (time.perf_counter() - t0) / len(sets))
    return best, len(normals)


def pymatgen_per_shape(sets, repeat):
    from pymatgen.analysis.wulff import WulffShape
    from pymatgen.core.lattice import Lattice

    lattice = Lattice.cubic(1.0)
    best = math.inf
    for _ in range(repeat):
        t0 = time.perf_counter()
        for families in sets:
            _ = WulffShape(lattice, [hkl for hkl, _ in families], [w for _, w in families]).volume
        best = min(best, (time.perf_counter() - t0) / len(sets))
    return best


def peak_rss(tavex, path):
    fd, report = tempfile.mkstemp(prefix="rss-")
    os.close(fd)
    with open(path, "rb") as src, open(os.devnull, "wb") as sink:
        t0 = time.perf_counter()
        p = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, tavex, "batch"], stdin=src, stdout=sink)
        wall = time.perf_counter() - t0
    with open(report) as f:
        kib = int(f.read().split()[-1])
    os.unlink(report)
    if p.returncode != 0:
        raise RuntimeError("the memory run failed")
    return kib / 1024, wall


def row(name, value, target=None, ok=None):
    mark = "" if ok is None else ("  ok" if ok else "  BELOW TARGET")
    print(f"  {name:<58} {value:<26} {target or '':<18}{mark}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--shapes", type=int, default=100000)
    ap.add_argument("--many", type=int, default=1000)
    ap.add_argument("--memory", type=int, default=1000000)
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--no-peers", action="store_true")
    ap.add_argument("--work", default=None)
    a = ap.parse_args()
    cores = len(os.sched_getaffinity(0))
    work = a.work or tempfile.mkdtemp(prefix="tavex-batch-bench-")
    os.makedirs(work, exist_ok=True)
    print(f"batch mode, {cores} cores, in {work}")

    typical = typical_sets(min(a.shapes, 20000))
    all_path, one_path = os.path.join(work, "typical.jsonl"), os.path.join(work, "typical-one.jsonl")
    write_records(all_path, typical, a.shapes)
    one_count = max(1, a.shapes // 10)
    write_records(one_path, typical, one_count)
    t_all = time_batch(a.bin, all_path, [], a.repeat)
    t_one = time_batch(a.bin, one_path, ["--threads", "1"], a.repeat) / one_count
    print(f"typical (26 planes), {a.shapes} records:")
    row(f"tavex batch, all {cores} cores", f"{a.shapes / t_all:,.0f} shapes/s", ">= 100,000/s on 15",
        a.shapes / t_all >= 100000 * cores / 15)
    row("tavex batch --threads 1", f"{1 / t_one:,.0f} shapes/s ({t_one * 1e6:.1f} us)", ">= 10,000/s",
        1 / t_one >= 10000)
    row("all cores over one core", f"{t_one * a.shapes / t_all:.1f} x")
    if not a.no_peers:
        t_scipy, planes = scipy_per_shape(typical[:2000], a.repeat)
        t_pmg = pymatgen_per_shape(typical[:200], a.repeat)
        assert planes == 26
        row("scipy HalfspaceIntersection + ConvexHull, per shape", f"{t_scipy * 1e6:.1f} us")
        row("pymatgen WulffShape, per shape", f"{t_pmg * 1e6:.0f} us")
        # The target is the batch run's per-shape speed on all cores against scipy's per shape as one calls it;
        # the one-core ratio is given beside it.
        t_per = t_all / a.shapes
        row(f"scipy / tavex ({cores} cores)", f"{t_scipy / t_per:.1f} x", ">= 30 x", t_scipy / t_per >= 30)
        row("scipy / tavex (one core each)", f"{t_scipy / t_one:.1f} x")
        row("pymatgen / tavex (one core each)", f"{t_pmg / t_one:.1f} x", ">= 100 x", t_pmg / t_one >= 100)

    many = many_sets(a.many)
    many_path = os.path.join(work, "many.jsonl")
    write_records(many_path, many)
    m_one = time_batch(a.bin, many_path, ["--threads", "1"], 1) / a.many
    m_all = time_batch(a.bin, many_path, [], a.repeat) / a.many
    print(f"many planes, {a.many} records of {sum(len(cubic_images(h)) for h, _ in many[0])} planes:")
    row("tavex batch --threads 1, per shape", f"{m_one * 1e3:.2f} ms")
    row(f"tavex batch, all {cores} cores, per shape", f"{m_all * 1e3:.3f} ms")
    if not a.no_peers:
        m_scipy, _ = scipy_per_shape(many[:100], 1)
        row("scipy HalfspaceIntersection + ConvexHull, per shape", f"{m_scipy * 1e3:.2f} ms")
        row("scipy / tavex (one core each)", f"{m_scipy / m_one:.2f} x", ">= 1 x", m_scipy / m_one >= 1)

    mem_path = os.path.join(work, "memory.jsonl")
    write_records(mem_path, typical, a.memory)
    mib, wall = peak_rss(a.bin, mem_path)
    print(f"memory, {a.memory} records on all cores:")
    row("peak resident memory", f"{mib:.1f} MiB ({a.memory / wall:,.0f} shapes/s)", "< 64 MiB", mib < 64)
    for p in (all_path, one_path, many_path, mem_path):
        os.unlink(p)


if __name__ == "__main__":
    sys.exit(main())
