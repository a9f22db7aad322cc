#!/usr/bin/env python3
"""Benchmark cases for TAVEX: each writes a control file and a facet file into a
directory. Nothing here is committed as data; the cases are made on each run.

    python3 bench/cases.py typical|many|thousand|big DIR [--scale S]

typical: an fcc particle with {111}, {100}, {110} (26 planes).
many:    high-index families of code -1 (16 planes each) around {111}, {100},
         {110}: 282 planes (fewer with --scale below 1).
thousand: every family (h, k, l) of indices up to 6 with h >= k, 1 <= l <= h
         (code -1) and {100}: 1156 planes, no scratch-free run needs more.
big:     a truncated octahedron ({111}, {100}) filled with fcc, sorted by z;
         about 5 million atoms inside at scale 1 (the count grows as scale^3).
"""
import math
import os
import sys

# w of the fcc particle (a Wulff shape with gamma_100/gamma_111 = 1.15 and
# gamma_110/gamma_111 = 1.22): {110} just trims the {111}-{111} edges.
TYPICAL = [
    ("S", (1, 1, 1), 1.0, -1),
    ("S", (1, 0, 0), 1.15, 0),
    ("S", (0, 0, 1), 1.15, -1),
    ("S", (1, 1, 0), 1.22, 0),
    ("S", (1, 0, 1), 1.22, -1),
]

# High-index families with h != k, both non-zero and l != 0: 16 planes each.
HIGH_INDEX = [
    (2, 1, 1), (2, 1, 2), (3, 1, 1), (3, 2, 1), (2, 1, 3), (3, 1, 2), (3, 2, 2), (3, 1, 3),
    (4, 1, 1), (4, 2, 1), (4, 3, 1), (3, 2, 3), (4, 1, 2), (4, 3, 2), (2, 1, 4), (5, 3, 1),
]


def high_index_w(n):
    """A mild rise of w with the index, so every plane still bounds a facet."""
    return 1.0 + 0.004 * math.sqrt(sum(c * c for c in n))


def control(facet_name, title, atomistic=0, lattice=1, a=1.0, sort=0, segments=4):
    return (f"{title}\n'{facet_name}'\n0 1.0\n{atomistic}\n{lattice}\n{a!r}\n{sort}\n{segments}\n")


def facet_lines(families):
    out = [f"{len(families)}"]
    for letter, (h, k, l), w, code in families:
        out.append(f"{letter} {h} {k} {l} w {w!r} x {code}")
    return "\n".join(out) + "\n"


def planes_of(families):
    """Number of planes the expansion makes (for the families used here)."""
    total = 0
    for _, (h, k, l), _, code in families:
        if code == -1:
            if h == 0 and k == 0:
                total += 2
            elif l == 0:
                total += 4 if h == k else 8
            else:
                total += 8 if (h == k or h == 0 or k == 0) else 16
        elif code == 0:
            total += 1 if (h == 0 and k == 0) else (8 if (h and k and h != k) else 4)
        else:
            total += code
    return total


def typical():
    return control("fcc.facets", "bench typical: fcc {111} {100} {110}"), "fcc.facets", facet_lines(TYPICAL)


def many(scale=1.0):
    count = max(1, min(len(HIGH_INDEX), round(len(HIGH_INDEX) * scale)))
    fams = list(TYPICAL) + [("S", n, high_index_w(n), -1) for n in HIGH_INDEX[:count]]
    return control("many.facets", f"bench many planes: {planes_of(fams)} planes"), "many.facets", facet_lines(fams)


# Truncated octahedron |x|+|y|+|z| <= sqrt(3) w111, |x_i| <= w100, in units of a:
# its volume is (4/3) T^3 - 4 (T - W)^3 with T = sqrt(3) w111 and W = w100; fcc puts
# 4 atoms in a^3.
BIG_ATOMS = 5.0e6
BIG_RATIO = 1.1  # w100 / w111


def big_w111(atoms):
    t = math.sqrt(3.0)
    unit_volume = 4.0 / 3.0 * t ** 3 - 4.0 * (t - BIG_RATIO) ** 3
    return (atoms / (4.0 * unit_volume)) ** (1.0 / 3.0)


def big(scale=1.0):
    w = big_w111(BIG_ATOMS * scale ** 3)
    fams = [("S", (1, 1, 1), round(w, 6), -1), ("S", (1, 0, 0), round(BIG_RATIO * w, 6), 0),
            ("S", (0, 0, 1), round(BIG_RATIO * w, 6), -1)]
    ctl = control("to.facets", "bench big filling: fcc in a truncated octahedron, sorted", atomistic=1, lattice=3,
                  a=1.0, sort=1, segments=4)
    return ctl, "to.facets", facet_lines(fams)


def thousand_families(top=6):
    fams = []
    for h in range(0, top + 1):
        for k in range(0, h + 1):
            for l in range(1, h + 1):
                if math.gcd(math.gcd(h, k), l) == 1:
                    fams.append(("S", (h, k, l), high_index_w((h, k, l)), -1))
    fams.append(("S", (1, 0, 0), high_index_w((1, 0, 0)), 0))
    return fams


def thousand(scale=1.0):
    """scale: the largest index over 6 (scale 2: indices up to 12, about 9000 planes)."""
    fams = thousand_families(max(2, round(6 * scale)))
    return (control("thousand.facets", f"bench thousand planes: {planes_of(fams)} planes"), "thousand.facets",
            facet_lines(fams))


CASES = {"typical": typical, "many": many, "thousand": thousand, "big": big}


def write_case(name, directory, scale=1.0):
    ctl, facet_name, facets = CASES[name]() if name == "typical" else CASES[name](scale)
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "Input_TAVEX.input"), "w") as f:
        f.write(ctl)
    with open(os.path.join(directory, facet_name), "w") as f:
        f.write(facets)


def main(argv):
    if len(argv) < 3 or argv[1] not in CASES:
        sys.exit(__doc__)
    scale = float(argv[4]) if len(argv) > 4 and argv[3] == "--scale" else 1.0
    write_case(argv[1], argv[2], scale)


if __name__ == "__main__":
    main(sys.argv)
