#!/usr/bin/env python3
"""TAVEX benchmark driver: runs the cases of cases.py and prints, per case, the
wall time, the peak memory, the bytes written, the copy floor (cp of the same
output files into a fresh directory, timed in the same run) and the ratio
run/floor, then checks them against the targets.

    python3 bench/bench.py --bin build/tavex [--cases typical,many,thousand,big]
                           [--repeat 3] [--growth] [--scaling] [--work DIR] [--no-pymatgen]

Every run uses all cores (the default of --threads); --scaling adds the table of
--threads 1, 2, 4, 8 and all for the many-plane case and the big filling. The
thousand case runs with --no-scratch (its triple search would write 19 GB).

Each repetition runs in a fresh directory (as a first run in a new folder) and
is followed by its copy; the best of the repetitions is reported for both.
"""
import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402

MiB = 1024 * 1024
INPUTS = {"Input_TAVEX.input", "fcc.facets", "many.facets", "thousand.facets", "to.facets"}


# The big case scaled to about 1.6 million inside atoms (1 595 709).
BIG_16_SCALE = 0.682


def timed_child(argv, cwd, stdout, peak=False):
    """Runs argv; returns (wall seconds, peak RSS in bytes or None). The peak
    comes from /usr/bin/time: a child forked from this interpreter would count
    the interpreter's own pages as its peak."""
    rss_file = None
    if peak:
        fd, rss_file = tempfile.mkstemp(prefix="rss-")
        os.close(fd)
        argv = ["/usr/bin/time", "-f", "%M", "-o", rss_file, *argv]
    t0 = time.perf_counter()
    r = subprocess.run(argv, cwd=cwd, stdout=stdout, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    wall = time.perf_counter() - t0
    if r.returncode != 0:
        raise RuntimeError(f"{argv} failed with status {r.returncode}: {r.stderr.decode(errors='replace')}")
    rss = None
    if rss_file:
        with open(rss_file) as f:
            rss = int(f.read().split()[-1]) * 1024
        os.unlink(rss_file)
    return wall, rss


def outputs_of(run_dir):
    return sorted(f for f in os.listdir(run_dir) if f not in INPUTS)


def options_of(name, args):
    return (["--no-scratch"] if name == "thousand" else []) + list(args)


def one_repetition(tavex, name, work, scale, peak, args=(), rerun=False):
    run_dir = tempfile.mkdtemp(prefix=f"{name}-run-", dir=work)
    copy_dir = tempfile.mkdtemp(prefix=f"{name}-copy-", dir=work)
    try:
        cases.write_case(name, run_dir, scale)
        if rerun:  # the timed run replaces the results of this one
            timed_child([tavex, *options_of(name, args)], run_dir, subprocess.DEVNULL)
        # Both timings start with the write-back of earlier files done: a repetition does not pay for the last.
        os.sync()
        with open(os.path.join(work, f"{name}.stdout"), "wb") as out:
            wall, rss = timed_child([tavex, *options_of(name, args)], run_dir, out, peak)
        files = outputs_of(run_dir)
        written = sum(os.path.getsize(os.path.join(run_dir, f)) for f in files)
        os.sync()
        floor, _ = timed_child(["cp", *files, copy_dir], run_dir, subprocess.DEVNULL)
        lines = None
        if name == "big" and os.path.exists(os.path.join(run_dir, "temp.all-atoms.xyz")):
            lines = int(subprocess.run(["wc", "-l", "temp.all-atoms.xyz"], cwd=run_dir, capture_output=True,
                                       text=True, check=True).stdout.split()[0])
        with open(os.path.join(work, f"{name}.stdout"), "rb") as f:
            stdout = f.read().decode(errors="replace")
        return {"wall": wall, "rss": rss, "written": written, "floor": floor, "files": len(files),
                "tried": lines, "stdout": stdout}
    finally:
        shutil.rmtree(run_dir, ignore_errors=True)
        shutil.rmtree(copy_dir, ignore_errors=True)


def measure(tavex, name, work, repeat, scale=1.0, args=(), rerun=False):
    # The peak through /usr/bin/time costs a millisecond of process start: the
    # short typical case takes it in one extra run, the long ones in every run.
    short = name == "typical" or (name == "many" and "--no-scratch" in args)
    reps = [one_repetition(tavex, name, work, scale, not short, args, rerun) for _ in range(repeat)]
    if short:
        reps.append(one_repetition(tavex, name, work, scale, True, args, rerun))
        walls = [r["wall"] for r in reps[:-1]]
    else:
        walls = [r["wall"] for r in reps]
    best = dict(reps[0])
    best["wall"] = min(walls)
    best["floor"] = min(r["floor"] for r in reps)
    best["rss"] = max(r["rss"] for r in reps if r["rss"] is not None)
    best["median_wall"] = sorted(walls)[len(walls) // 2]
    return best


def inside_atoms(stdout):
    for line in stdout.splitlines():
        if "out.atomistic-cell.cls" in line and "{" in line:
            return int(line.split("{")[1].split()[0])
    return 0


def plane_count(stdout):
    for line in stdout.splitlines():
        if "FINISHED FACET:" in line:
            return int(line.split("/")[1].split()[0])
    return 0


def pymatgen_time(repeat, case=("typical",)):
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pymatgen_wulff.py")
    if not os.path.exists("/usr/bin/python3"):
        return None, "no /usr/bin/python3"
    env = dict(os.environ)
    env.pop("OPENBLAS_CORETYPE", None)
    env.pop("OPENBLAS_L2_SIZE", None)
    r = subprocess.run(["/usr/bin/python3", script, str(repeat), *case], capture_output=True, text=True, env=env)
    if r.returncode != 0:
        last = (r.stderr.strip().splitlines() or ["?"])[-1]
        return None, f"pymatgen not usable: {last}"
    best, median, triangles, volume = r.stdout.split()
    return float(best), f"median {float(median) * 1e3:.2f} ms, volume {float(volume):.6f}"


def fmt_bytes(n):
    return f"{n / MiB:.1f} MiB"


def verdict(ok):
    return "met" if ok else "MISSED"


def fmt_time(t):
    return f"{t * 1e3:.2f} ms" if t < 0.1 else f"{t:.3f} s"


def report_case(name, r):
    ratio = r["wall"] / r["floor"] if r["floor"] > 0 else float("inf")
    print(f"{name:8s} wall {fmt_time(r['wall']):>9s} (median {fmt_time(r['median_wall'])})  "
          f"peak {fmt_bytes(r['rss']):>10s}  written {fmt_bytes(r['written']):>11s} in {r['files']} files  "
          f"floor {fmt_time(r['floor'])}  run/floor {ratio:5.2f}")
    return ratio


def growth(tavex, work):
    print("\nGrowth")
    print("  many planes (triple search and the rest of the run):")
    prev = None
    for fams in (4, 8, 16):
        scale = fams / len(cases.HIGH_INDEX)
        r = measure(tavex, "many", work, 3, scale)
        m = plane_count(r["stdout"])
        triples = m * (m - 1) * (m - 2) / 6
        note = ""
        if prev:
            note = f"  exponent in M since the last row {math.log(r['wall'] / prev[1]) / math.log(m / prev[0]):.2f}"
        print(f"    M = {m:4d}: {r['wall']:7.3f} s, {r['wall'] / triples * 1e9:6.1f} ns per triple{note}")
        prev = (m, r["wall"])
    print("  --no-scratch, indices up to TOP (output-sensitive search; whole process; best of 7):")
    prev = first = None
    for top in (3, 4, 6, 9, 13):
        r = measure(tavex, "thousand", work, 7, top / 6)
        m = plane_count(r["stdout"])
        note = ""
        if prev:
            e = math.log(r["wall"] / prev[1]) / math.log(m / prev[0])
            mlogm = math.log((m * math.log(m)) / (prev[0] * math.log(prev[0]))) / math.log(m / prev[0])
            note = f"  exponent in M since the last row {e:.2f} (M log M: {mlogm:.2f})"
        print(f"    TOP = {top:2d}, M = {m:5d}: {r['wall']:7.3f} s, peak {fmt_bytes(r['rss'])}{note}")
        prev = (m, r["wall"])
        first = first or prev
    e = math.log(prev[1] / first[1]) / math.log(prev[0] / first[0])
    mlogm = math.log((prev[0] * math.log(prev[0])) / (first[0] * math.log(first[0]))) / math.log(prev[0] / first[0])
    print(f"    from M = {first[0]} to {prev[0]}: exponent {e:.2f} (M log M: {mlogm:.2f})")
    print(f"  [{verdict(e <= mlogm)}] growth of --no-scratch from M = {first[0]} to {prev[0]}: exponent {e:.2f} "
          f"<= M log M's {mlogm:.2f}")
    print("  big filling (fill, write, read back, sort, cell file):")
    for scale in (0.25, 0.5, 1.0):
        r = measure(tavex, "big", work, 1, scale)
        n = inside_atoms(r["stdout"])
        print(f"    {r['tried'] or 0:9d} tried, {n:8d} inside: {r['wall']:7.3f} s, "
              f"{r['wall'] / max(r['tried'] or 1, 1) * 1e9:6.1f} ns per tried point, peak {fmt_bytes(r['rss'])} "
              f"= {(r['rss'] - 16 * MiB) / max(n, 1):.1f} B per inside atom + 16 MiB")


def scaling(tavex, work, repeat):
    cores = os.cpu_count() or 1
    try:
        cores = len(os.sched_getaffinity(0))
    except AttributeError:
        pass
    print(f"\nThread scaling (--threads N; {cores} cores usable; wall / copy floor of the same run)")
    print("  case      " + "".join(f"{f'N = {n}':>18s}" for n in (1, 2, 4, 8, "all")))
    for name, args in (("many", ()), ("many", ("--no-scratch",)), ("big", ())):
        cells = []
        for n in (1, 2, 4, 8, None):
            r = measure(tavex, name, work, repeat, 1.0, (*args, "--threads", str(n)) if n else args)
            cells.append(f"{r['wall']:7.3f} s ({r['wall'] / r['floor']:4.2f}x)")
        label = name + (" " + " ".join(args) if args else "")
        print(f"  {label:18s}" + "".join(f"{c:>18s}" for c in cells))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--cases", default="typical,many,thousand,big")
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--typical-repeat", type=int, default=30)
    ap.add_argument("--growth", action="store_true")
    ap.add_argument("--scaling", action="store_true")
    ap.add_argument("--work", default=None, help="scratch directory (default: a new one under /tmp)")
    ap.add_argument("--no-pymatgen", action="store_true")
    a = ap.parse_args()
    tavex = os.path.abspath(a.bin)
    work = a.work or tempfile.mkdtemp(prefix="tavex-bench-")
    os.makedirs(work, exist_ok=True)
    names = [c for c in a.cases.split(",") if c]
    print(f"tavex: {tavex}\nscratch: {work}\n")
    results = {}
    targets = []
    for name in names:
        rep = a.typical_repeat if name == "typical" else a.repeat
        r = measure(tavex, name, work, rep)
        results[name] = r
        ratio = report_case(name, r)
        if name == "typical":
            again = measure(tavex, name, work, rep, rerun=True)
            start = min(timed_child(["/bin/true"], work, subprocess.DEVNULL)[0] for _ in range(rep))
            print(f"typical over its own results (a re-run): wall {again['wall'] * 1e3:.2f} ms "
                  f"(median {again['median_wall'] * 1e3:.2f}); /bin/true the same way {start * 1e3:.2f} ms")
        if name == "many":
            m = plane_count(r["stdout"])
            targets.append((f"many planes: peak {fmt_bytes(r['rss'])} < 64 MiB", r["rss"] < 64 * MiB))
        if name == "many":
            ns = measure(tavex, name, work, max(a.repeat, 10), 1.0, ("--no-scratch",))
            print(f"many --no-scratch: wall {ns['wall'] * 1e3:.2f} ms (median {ns['median_wall'] * 1e3:.2f}), "
                  f"peak {fmt_bytes(ns['rss'])}")
            targets.append((f"many planes: (M = {plane_count(r['stdout'])}) run/floor {ratio:.2f} <= 2 with all cores", ratio <= 2.0))
            targets.append((f"many planes --no-scratch: {ns['wall'] * 1e3:.2f} ms <= 20 ms whole process",
                            ns["wall"] <= 0.020))
        if name == "thousand" and not a.no_pymatgen:
            m = plane_count(r["stdout"])
            t, note = pymatgen_time(3, ("thousand", "6"))
            if t is None:
                targets.append((f"thousand: {r['wall'] * 1e3:.1f} ms; pymatgen not run ({note})", False))
            else:
                print(f"pymatgen WulffShape, same families (indices up to 6): best {t * 1e3:.1f} ms ({note})")
                targets.append((f"thousand (M = {m}) --no-scratch whole process {r['wall'] * 1e3:.1f} ms < pymatgen "
                                f"in-process {t * 1e3:.1f} ms (x{t / r['wall']:.1f})", r["wall"] < t))
        if name == "big":
            n = inside_atoms(r["stdout"])
            limit = 48 * n + 16 * MiB
            targets.append((f"big filling ({n} inside of {r['tried']} tried): run/floor {ratio:.2f} <= 1.5",
                            ratio <= 1.5))
            targets.append((f"big filling: peak {fmt_bytes(r['rss'])} < 48 B x {n} + 16 MiB = {fmt_bytes(limit)} "
                            f"({(r['rss'] - 16 * MiB) / max(n, 1):.1f} B per atom over 16 MiB)", r["rss"] < limit))
            # The same solid at the size the targets were first set for (about 1.6 million atoms), where the
            # memory the threads keep weighs most against the atoms'.
            small = measure(tavex, "big", work, a.repeat, BIG_16_SCALE)
            ratio16 = report_case("big 1.6M", small)
            n16 = inside_atoms(small["stdout"])
            limit16 = 48 * n16 + 16 * MiB
            targets.append((f"big filling ({n16} inside of {small['tried']} tried): run/floor {ratio16:.2f} <= 1.5",
                            ratio16 <= 1.5))
            targets.append((f"big filling: peak {fmt_bytes(small['rss'])} < 48 B x {n16} + 16 MiB = "
                            f"{fmt_bytes(limit16)} ({(small['rss'] - 16 * MiB) / max(n16, 1):.1f} B per atom over "
                            f"16 MiB)", small["rss"] < limit16))
    if "typical" in results:
        tv = results["typical"]["wall"]
        targets.append((f"typical whole run {tv * 1e3:.2f} ms <= 3 ms", tv <= 0.003))
    if "typical" in results and not a.no_pymatgen:
        t, note = pymatgen_time(a.typical_repeat)
        if t is None:
            targets.append((f"typical: {tv * 1e3:.2f} ms; pymatgen comparison not run ({note})", False))
        else:
            print(f"pymatgen WulffShape construction, same shape: best {t * 1e3:.2f} ms ({note})")
            targets.append((f"typical whole run {tv * 1e3:.2f} ms at least 3x faster than pymatgen WulffShape "
                            f"{t * 1e3:.2f} ms (x{t / tv:.2f})", t >= 3 * tv))
    print("\nTargets")
    for text, ok in targets:
        print(f"  [{verdict(ok)}] {text}")
    if a.growth:
        growth(tavex, work)
    if a.scaling:
        scaling(tavex, work, a.repeat)
    if not a.work:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
