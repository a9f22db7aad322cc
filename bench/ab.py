#!/usr/bin/env python3
"""Side-by-side timing of two or more tavex binaries on one case: whole processes, interleaved, on a machine
whose speed drifts.

    python3 bench/ab.py --case typical|many|big [--rerun] [--repeat N] [--scale S] [--work DIR]
                        [--args "--no-scratch ..."] NAME=BINARY NAME=BINARY ...

Each round runs every binary once, in an order that rotates from round to round, each in a fresh directory made
by cases.py (with --rerun, over the results of an untimed run of the same binary in that directory, as a user
re-runs in the same folder). Every timed run starts with the write-back of earlier files done (os.sync()). Per
binary: the median wall time, its quartiles and extremes; against the first binary: the median of the per-round
ratios (each round's runs are close in time, so the host's drift cancels), their quartiles and the share of rounds
in which this binary was the slower one.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402


def quantile(xs, q):
    s = sorted(xs)
    if not s:
        return float("nan")
    k = (len(s) - 1) * q
    lo = int(k)
    hi = min(lo + 1, len(s) - 1)
    return s[lo] + (s[hi] - s[lo]) * (k - lo)


def fmt(t):
    return f"{t * 1e3:.2f} ms" if t < 0.1 else f"{t:.3f} s"


def one_run(binary, case, scale, args, work, rerun):
    run_dir = tempfile.mkdtemp(prefix=f"{case}-", dir=work)
    try:
        cases.write_case(case, run_dir, scale)
        argv = [binary, *args]
        if rerun:
            subprocess.run(argv, cwd=run_dir, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           stdin=subprocess.DEVNULL, check=True)
        os.sync()
        t0 = time.perf_counter()
        r = subprocess.run(argv, cwd=run_dir, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           stdin=subprocess.DEVNULL)
        wall = time.perf_counter() - t0
        if r.returncode != 0:
            raise RuntimeError(f"{binary} failed ({r.returncode}): {r.stderr.decode(errors='replace')}")
        return wall
    finally:
        shutil.rmtree(run_dir, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--case", required=True, choices=sorted(cases.CASES))
    ap.add_argument("--rerun", action="store_true")
    ap.add_argument("--repeat", type=int, default=20)
    ap.add_argument("--scale", type=float, default=1.0)
    ap.add_argument("--args", default="")
    ap.add_argument("--work", default=None)
    ap.add_argument("binaries", nargs="+", help="NAME=BINARY")
    a = ap.parse_args()
    named = []
    for b in a.binaries:
        name, _, path = b.partition("=")
        named.append((name, os.path.abspath(path)))
    args = a.args.split()
    work = a.work or tempfile.mkdtemp(prefix="tavex-ab-")
    os.makedirs(work, exist_ok=True)
    walls = {n: [] for n, _ in named}
    ratios = {n: [] for n, _ in named[1:]}
    try:
        for r in range(a.repeat):
            order = named[r % len(named):] + named[:r % len(named)]
            this = {n: one_run(p, a.case, a.scale, args, work, a.rerun) for n, p in order}
            for n in walls:
                walls[n].append(this[n])
            for n in ratios:
                ratios[n].append(this[n] / this[named[0][0]])
    finally:
        if not a.work:
            shutil.rmtree(work, ignore_errors=True)
    what = f"{a.case}{' x' + str(a.scale) if a.scale != 1.0 else ''}{' ' + a.args if a.args else ''}"
    print(f"{what}, {'re-run over its results' if a.rerun else 'fresh directory'}, {a.repeat} rounds")
    for n, _ in named:
        w = walls[n]
        line = (f"  {n:14s} median {fmt(quantile(w, 0.5)):>9s}  quartiles {fmt(quantile(w, 0.25))} to "
                f"{fmt(quantile(w, 0.75))}  range {fmt(min(w))} to {fmt(max(w))}")
        if n in ratios:
            q = ratios[n]
            above = sum(1 for x in q if x > 1.0) / len(q)
            line += (f"  ratio to {named[0][0]}: {quantile(q, 0.5):.3f} (quartiles {quantile(q, 0.25):.3f} to "
                     f"{quantile(q, 0.75):.3f}; above 1 in {above:.0%} of rounds)")
        print(line)


if __name__ == "__main__":
    main()
