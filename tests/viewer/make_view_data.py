"""Builds the viewer page's data object (out.summary.json plus atoms.positions) for an example folder,
independently of tavex: the planes by the facet file's multiplicity codes, the solid by qhull's half-space
intersection, the atoms by testing lattice points against every plane.

    /usr/bin/python3 make_view_data.py EXAMPLE_DIR OUT.json [--title T] [--lattice-constant A]
"""
import argparse
import json
import math
import re
import shlex
from pathlib import Path

import numpy as np
from scipy.optimize import linprog
from scipy.spatial import HalfspaceIntersection

TOL = 1e-9  # relative to the solid's size: vertices closer than this are one vertex


def read_control(folder):
    lines = (folder / "Input_TAVEX.input").read_text().splitlines()
    first = lambda i: shlex.split(lines[i])[0]
    return {"title": lines[0].strip(), "facets": first(1), "atomistic": int(first(3)) != 0,
            "lattice": int(first(4)), "a": float(first(5))}


def images(h, k, l, code):
    """The planes of one family, as the facet file's multiplicity code gives them."""
    if code == 1:
        out = [(h, k, l)]
    elif code == 2:
        out = [(h, k, l), (-h, -k, l)]
    elif code == 4:
        out = [(sh * h, sk * k, l) for sh in (1, -1) for sk in (1, -1)]
    elif code in (0, -1):
        out = [(sh * a, sk * b, l) for a, b in ((h, k), (k, h)) for sh in (1, -1) for sk in (1, -1)]
        if code == -1:
            out += [(x, y, -z) for x, y, z in out]
    else:
        raise ValueError(f"multiplicity code {code}")
    seen = []
    for p in out:
        if p not in seen:
            seen.append(p)
    return seen


def read_families(path):
    rows = path.read_text().splitlines()
    n = int(rows[0].split()[0])
    fams = []
    for i, row in enumerate(rows[1:n + 1], start=1):
        t, h, k, l, marker, value, _, code = row.split()[:8]
        if marker != "w":
            raise ValueError("only w-valued families")
        fams.append({"index": i, "type": t, "hkl": [int(h), int(k), int(l)], "w": float(value), "code": int(code)})
    return fams


def build(folder, title=None, lattice_constant=None):
    ctl = read_control(folder)
    fams = read_families(folder / ctl["facets"])
    planes = []
    for fam in fams:
        for hkl in images(*fam["hkl"], fam["code"]):
            n = np.array(hkl, float) / np.linalg.norm(hkl)
            # A base facet keeps the other side: its outward normal is -n, at distance -w.
            sign = -1.0 if fam["type"] == "B" else 1.0
            planes.append({"family": fam["index"], "hkl": list(hkl), "n": sign * n, "d": sign * fam["w"],
                           "w": fam["w"]})
    A = np.array([p["n"] for p in planes])
    b = np.array([p["d"] for p in planes])
    # The deepest interior point (Chebyshev centre) for qhull.
    res = linprog(np.r_[np.zeros(3), -1.0], A_ub=np.c_[A, np.ones(len(b))], b_ub=b,
                  bounds=[(None, None)] * 3 + [(0, None)])
    inner = res.x[:3]
    hs = HalfspaceIntersection(np.c_[A, -b], inner)
    scale = np.abs(hs.intersections).max()
    verts = []
    for p in hs.intersections:
        if all(np.linalg.norm(p - q) > TOL * scale for q in verts):
            verts.append(p)
    verts = np.array(verts)

    out_planes, edges = [], set()
    for i, p in enumerate(planes):
        on = [j for j, v in enumerate(verts) if abs(v @ p["n"] - p["d"]) < TOL * scale * 10]
        poly = []
        if len(on) >= 3:
            c = verts[on].mean(axis=0)
            u = verts[on[0]] - c
            u /= np.linalg.norm(u)
            w = np.cross(p["n"], u)
            poly = sorted(on, key=lambda j: math.atan2((verts[j] - c) @ w, (verts[j] - c) @ u))
        area = 0.0
        for a, bb in zip(poly, poly[1:] + poly[:1]):
            area += np.cross(verts[a], verts[bb]) @ p["n"] / 2
            edges.add((min(a, bb), max(a, bb)))
        out_planes.append({"index": i + 1, "family": p["family"], "hkl": p["hkl"], "normal": list(p["n"]),
                           "w": p["w"], "area": area, "poly": poly, "d": p["d"]})
    volume = sum(p["area"] * p["d"] / 3 for p in out_planes)
    total = sum(p["area"] for p in out_planes)
    v23 = volume ** (2 / 3)
    for p in out_planes:
        p["beta"] = p["area"] / v23
        p["barycenter"] = list(verts[p["poly"]].mean(axis=0)) if p["poly"] else None
        p["vertices"] = p.pop("poly")
        del p["d"]
    for fam in fams:
        mine = [p for p in out_planes if p["family"] == fam["index"]]
        fam["planes"] = len(mine)
        fam["planes_on_solid"] = sum(1 for p in mine if p["vertices"])
        fam["area"] = sum(p["area"] for p in mine)
        fam["area_fraction"] = fam["area"] / total
        fam["beta"] = fam["area"] / v23
    edges = sorted(edges)
    faces = sum(1 for p in out_planes if p["vertices"])
    wbar = sum(p["w"] * p["area"] for p in out_planes) / total
    data = {
        "tavex_version": "0.3.0", "length_unit": "angstrom", "title": title if title is not None else ctl["title"],
        "families": fams,
        "planes": out_planes,
        "vertices": verts.tolist(),
        "edges": [list(e) for e in edges],
        "solid": {"closed": faces - len(edges) + len(verts) == 2, "faces": faces, "edges": len(edges),
                  "vertices": len(verts), "area": total, "volume": volume,
                  "surface_energy": wbar * total, "weighted_surface_energy": wbar,
                  "anisotropy": math.sqrt(sum(p["area"] / total * (p["w"] - wbar) ** 2 for p in out_planes)) / wbar,
                  "shape_factor": total / v23, "effective_radius": (3 * volume / (4 * math.pi)) ** (1 / 3),
                  "edge_length": sum(float(np.linalg.norm(verts[i] - verts[j])) for i, j in edges)},
        "base": None, "atoms": None,
    }
    base = next((p for p, f in ((p, fams[p["family"] - 1]) for p in out_planes) if f["type"] == "B"), None)
    if base:
        n = -np.array(base["normal"])
        height = float((verts @ n).max())
        data["base"] = {"height": height, "base_area": base["area"], "aspect_ratio": height / math.sqrt(base["area"])}
    if ctl["atomistic"]:
        a = lattice_constant or ctl["a"]
        if ctl["lattice"] != 3:
            raise ValueError("only the fcc lattice")
        basis = np.array([[0, 0, 0], [0, .5, .5], [.5, 0, .5], [.5, .5, 0]]) * a
        lo, hi = verts.min(axis=0), verts.max(axis=0)
        cells = [np.arange(math.floor(lo[i] / a) - 1, math.ceil(hi[i] / a) + 1) * a for i in range(3)]
        grid = np.stack(np.meshgrid(*cells, indexing="ij"), axis=-1).reshape(-1, 3)
        pts = (grid[:, None, :] + basis[None, :, :]).reshape(-1, 3)
        inside = np.all(pts @ A.T <= b + 1e-9 * scale, axis=1)
        pts = pts[inside]
        data["atoms"] = {"lattice": "fcc", "lattice_constant": a, "count": len(pts), "positions": pts.tolist()}
    return data


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("example", type=Path)
    ap.add_argument("out", type=Path)
    ap.add_argument("--title")
    ap.add_argument("--lattice-constant", type=float)
    args = ap.parse_args()
    data = build(args.example, args.title, args.lattice_constant)
    args.out.write_text(json.dumps(data))


if __name__ == "__main__":
    main()
