"""Runs tavex --twinned and checks what it writes against independent programs.

    /usr/bin/python3 check_twinned.py --tavex TAVEX --out DIR CASE

icosahedra   Mackay icosahedra sized to 13 ... 561 atoms hold those counts, at ASE's Icosahedron positions; their
             sites are the closed forms, every coordination ASE's neighbour list on the same atoms
decahedra    the decahedra of ASE's Decahedron(p, p, r): the same atoms, the axis' and twin planes' atoms 12-fold
sizes        --atoms reaches ASE's counts from any scale, and the closest one between two shells
readers_*    every export read back by its reader: admesh, meshio, assimp, VTK, gmsh -3 (a volume per segment,
             the twin boundaries inside the mesh), ASE (extended XYZ, LAMMPS data)
command_line refusals before anything is written, no legacy files unless --legacy
energies     the summary's energies from its own faces, the single crystal's against pymatgen's WulffShape, the
             verdict with the strain energy
"""
import argparse
import json
import math
import os
import shutil
import subprocess
import sys
from pathlib import Path

import numpy as np

A_AU = 4.08
NN = A_AU / math.sqrt(2)
GOLD = [("1 1 1", 1.283), ("1 0 0", 1.627), ("1 1 0", 1.700)]

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def setup(d, families, fill=True, kind=3, title="twinned particle"):
    """A run directory: the control file and one family per form (expanded by m-3m)."""
    if d.exists():
        shutil.rmtree(d)
    d.mkdir(parents=True)
    (d / "Input_TAVEX.input").write_text(
        f"{title}\n'p.facets'\n0 1.0\n{1 if fill else 0}\n{kind}\n{A_AU}\n0\n1\n")
    lines = [str(len(families))] + [f"S {hkl} w {w!r} x 1" for hkl, w in families]
    (d / "p.facets").write_text("\n".join(lines) + "\n")
    return d


def run(tavex, d, *args):
    return subprocess.run([tavex, "-C", str(d), *args], capture_output=True, text=True, timeout=600)


def first_line(text):
    return text.strip().splitlines()[0] if text.strip() else ""


def summary(d):
    return json.loads((d / "out.summary.json").read_text())


def read_xyz(d):
    """The atoms of out.atoms.xyz back in the particle frame: the file's box starts at the origin, its positions
    shifted by the offset it states."""
    from ase.io import read
    atoms = read(str(d / "out.atoms.xyz"))
    atoms.positions -= atoms.info["offset"]
    return atoms


def matched(ours, theirs):
    """The largest distance from an atom of either set to the nearest of the other (both directions)."""
    from scipy.spatial import cKDTree
    a, b = np.asarray(ours), np.asarray(theirs)
    return max(cKDTree(b).query(a)[0].max(), cKDTree(a).query(b)[0].max())


def ase_counts(atoms, cutoff):
    """ASE's neighbour counts of the positions alone (no cell: the file's box is not the list's business)."""
    from ase import Atoms
    from ase.neighborlist import neighbor_list
    i = neighbor_list("i", Atoms("Au%d" % len(atoms), positions=atoms.positions), cutoff)
    return np.bincount(i, minlength=len(atoms))


def case_icosahedra(tavex, out):
    from ase.cluster import Icosahedron
    for shells in range(2, 7):
        ase = Icosahedron("Au", shells, latticeconstant=A_AU)
        n = len(ase)
        d = setup(out / f"ico{n}", [("1 1 1", 1.0)])
        r = run(tavex, d, "--twinned", "icosahedron", "--atoms", str(n), "--export", "json,xyz", "--element", "Au")
        check(r.returncode == 0, f"icosahedron {n}: exit 0 ({r.stderr.strip()})")
        if r.returncode:
            continue
        js = summary(d)
        atoms = read_xyz(d)
        check(js["atoms"]["count"] == n and len(atoms) == n, f"icosahedron {n}: {js['atoms']['count']} atoms")
        dist = matched(atoms.positions, ase.positions)
        check(dist < 0.05 * NN, f"icosahedron {n}: every atom within {dist:.2e} A of one of ASE's")
        # The Mackay shells' sites: 12 corners, n - 1 atoms inside each of the 30 edges, the triangular numbers
        # inside each of the 20 faces; the core is the icosahedron one shell smaller.
        k = shells - 1
        s = js["atoms"]["sites"]
        inner = len(Icosahedron("Au", shells - 1, latticeconstant=A_AU)) if shells > 1 else 0
        expect = {"corner": 12, "edge": 30 * (k - 1), "facet": 10 * (k - 1) * (k - 2), "bulk": inner, "other": 0}
        check(s == expect, f"icosahedron {n}: sites {s} = closed forms {expect}")
        cn = ase_counts(atoms, (NN + A_AU) / 2)
        check(list(cn) == list(atoms.arrays["cn"]), f"icosahedron {n}: every cn is ASE's neighbour count")


def decahedron_families(p, r, scale=1.0):
    """w of {111} and {100} in the middle of the ranges whose lattice points are ASE's Decahedron(p, p, r)."""
    return [("1 1 1", scale * A_AU * (p + r - 0.5) / math.sqrt(3)), ("1 0 0", scale * A_AU * (p + 2 * r - 0.5) / 2)]


def case_decahedra(tavex, out):
    from ase.cluster import Decahedron
    for p, r in [(2, 0), (2, 1), (3, 0), (3, 1), (3, 2), (4, 1), (5, 2)]:
        ase = Decahedron("Au", p, p, r, latticeconstant=A_AU)
        d = setup(out / f"dh{p}{r}", decahedron_families(p, r))
        res = run(tavex, d, "--twinned", "decahedron", "--export", "json,xyz", "--element", "Au")
        check(res.returncode == 0, f"decahedron ({p},{p},{r}): exit 0 ({first_line(res.stderr)})")
        if res.returncode:
            continue
        atoms = read_xyz(d)
        check(len(atoms) == len(ase), f"decahedron ({p},{p},{r}): {len(atoms)} atoms, ASE {len(ase)}")
        dist = matched(atoms.positions, ase.positions)
        check(dist < 0.05 * NN, f"decahedron ({p},{p},{r}): every atom within {dist:.2e} A of one of ASE's")
        # The atoms on the five-fold axis and the twin planes away from the surface have 12 neighbours, as in bulk.
        cn = ase_counts(atoms, (NN + A_AU) / 2)
        axis = [i for i, x in enumerate(atoms.positions) if math.hypot(x[0], x[1]) < 1e-6]
        inner = [i for i in axis if abs(atoms.positions[i][2]) < max(abs(atoms.positions[j][2]) for j in axis) - 1e-6]
        check(all(cn[i] == 12 for i in inner) and list(cn) == list(atoms.arrays["cn"]),
              f"decahedron ({p},{p},{r}): {len(inner)} inner axis atoms 12-fold, every cn ASE's")


def case_sizes(tavex, out):
    from ase.cluster import Decahedron, Icosahedron
    for p, r in [(3, 1), (4, 2)]:
        n = len(Decahedron("Au", p, p, r, latticeconstant=A_AU))
        d = setup(out / f"size-dh{p}{r}", decahedron_families(p, r, scale=0.37))
        res = run(tavex, d, "--twinned", "decahedron", "--atoms", str(n), "--export", "json,xyz")
        js = summary(d) if res.returncode == 0 else {"atoms": {"count": None}}
        check(js["atoms"]["count"] == n, f"--atoms {n}: the decahedron ({p},{p},{r}) from w times 0.37")
        if res.returncode == 0:
            dist = matched(read_xyz(d).positions, Decahedron("Au", p, p, r, latticeconstant=A_AU).positions)
            check(dist < 1e-6, f"--atoms {n}: ASE's atoms ({dist:.1e} A)")
    # Between the shells of 55 and 147 the closer one is reached.
    for target, expect in [(100, 55), (102, 147)]:
        d = setup(out / f"size-ico{target}", [("1 1 1", 3.0)])
        run(tavex, d, "--twinned", "icosahedron", "--atoms", str(target), "--export", "json")
        check(summary(d)["atoms"]["count"] == expect, f"--atoms {target}: the icosahedron of {expect} atoms")
    check(len(Icosahedron("Au", 4)) == 147, "ASE's third shell holds 147 atoms")


def segments_of(js):
    return js["twinned"]["segments"]


def case_readers(tavex, out, kind):
    import meshio
    d = setup(out / f"readers-{kind}", GOLD)
    res = run(tavex, d, "--twinned", kind, "--twin-energy", "0.015", "--atoms", "3000", "--export", "all",
              "--element", "Au")
    check(res.returncode == 0, f"{kind}: exit 0 ({first_line(res.stderr)})")
    if res.returncode:
        return
    js = summary(d)
    tw = js["twinned"]
    faces = [p for p in js["planes"] if p["vertices"]]
    volume, area = js["solid"]["volume"], js["solid"]["area"]
    check(js["solid"]["closed"] and tw["euler"] == 2, f"{kind}: the summary's surface is closed, V - E + F = 2")
    check(len(segments_of(js)) == (5 if kind == "decahedron" else 20), f"{kind}: {len(segments_of(js))} segments")

    # admesh: one part, nothing to mend, its volume.
    a = subprocess.run(["admesh", str(d / "out.solid.stl")], capture_output=True, text=True).stdout
    field = lambda name: float(a.split(name)[1].split()[1])  # noqa: E731
    triangles = sum(len(p["vertices"]) - 2 for p in faces)
    check(int(field("Number of facets")) == triangles and int(field("Number of parts")) == 1, f"{kind}: admesh parts")
    check(all(int(field(k)) == 0 for k in ("Degenerate facets", "Edges fixed", "Facets reversed", "Backwards edges")),
          f"{kind}: admesh mends nothing")
    check(abs(field("Volume") - volume) < 1e-5 * volume, f"{kind}: admesh volume {field('Volume')} = {volume}")

    # meshio and assimp on the OBJ.
    m = meshio.read(str(d / "out.solid.obj"))
    check(len(m.points) == len(js["vertices"]) and sum(len(c.data) for c in m.cells) == len(faces),
          f"{kind}: meshio reads {len(m.points)} points, {sum(len(c.data) for c in m.cells)} faces")
    info = subprocess.run(["assimp", "info", str(d / "out.solid.obj")], capture_output=True, text=True).stdout
    check(f"Faces:              {triangles}" in info or f"Faces:              {len(faces)}" in info,
          f"{kind}: assimp info reads the faces")

    # VTK: the polygons close a manifold surface of the particle's volume.
    from vtkmodules.vtkIOLegacy import vtkPolyDataReader
    from vtkmodules.vtkFiltersCore import vtkFeatureEdges, vtkTriangleFilter, vtkMassProperties
    rd = vtkPolyDataReader()
    rd.SetFileName(str(d / "out.solid.vtk"))
    rd.Update()
    pd = rd.GetOutput()
    fe = vtkFeatureEdges()
    fe.SetInputData(pd)
    fe.BoundaryEdgesOn()
    fe.NonManifoldEdgesOn()
    fe.FeatureEdgesOff()
    fe.ManifoldEdgesOff()
    fe.Update()
    tri = vtkTriangleFilter()
    tri.SetInputData(pd)
    mp = vtkMassProperties()
    mp.SetInputConnection(tri.GetOutputPort())
    mp.Update()
    check(pd.GetNumberOfPolys() == len(faces) and fe.GetOutput().GetNumberOfCells() == 0,
          f"{kind}: VTK reads {pd.GetNumberOfPolys()} polygons, no boundary or non-manifold edge")
    check(abs(mp.GetVolume() - volume) < 1e-9 * volume, f"{kind}: VTK's volume {mp.GetVolume()}")

    # gmsh -3: a tetrahedral mesh per segment, the segments' meshes joined on the twin boundaries.
    msh = d / "out.msh"
    g = subprocess.run(["gmsh", "-3", str(d / "out.solid.geo"), "-o", str(msh), "-format", "msh4"],
                       capture_output=True, text=True, timeout=600)
    check(g.returncode == 0 and msh.exists(), f"{kind}: gmsh -3 meshes the geometry")
    if msh.exists():
        mesh = meshio.read(str(msh))
        tets = np.vstack([c.data for c in mesh.cells if c.type == "tetra"])
        phys = np.concatenate([mesh.cell_data["gmsh:physical"][k] for k, c in enumerate(mesh.cells) if c.type == "tetra"])
        x = mesh.points[tets]
        vols = np.abs(np.einsum("ij,ij->i", x[:, 1] - x[:, 0], np.cross(x[:, 2] - x[:, 0], x[:, 3] - x[:, 0]))) / 6
        check(abs(vols.sum() - volume) < 1e-9 * volume, f"{kind}: gmsh's tetrahedra fill {vols.sum()}")
        families = len(js["families"])
        per = [vols[phys == families + 2 + k].sum() for k in range(len(segments_of(js)))]
        check(all(abs(v - s["volume"]) < 1e-9 * volume for v, s in zip(per, segments_of(js))),
              f"{kind}: each physical volume 'segment k' holds its segment's volume")
        # The faces used by one tetrahedron only are the outer surface: the twin boundaries are inside the mesh.
        tri_faces = np.sort(np.vstack([tets[:, [0, 1, 2]], tets[:, [0, 1, 3]], tets[:, [0, 2, 3]], tets[:, [1, 2, 3]]]), axis=1)
        uniq, count = np.unique(tri_faces, axis=0, return_counts=True)
        outer = uniq[count == 1]
        y = mesh.points[outer]
        outer_area = (np.linalg.norm(np.cross(y[:, 1] - y[:, 0], y[:, 2] - y[:, 0]), axis=1) / 2).sum()
        check(abs(outer_area - area) < 1e-9 * area, f"{kind}: the mesh's outer faces are the surface ({outer_area})")

    # ASE reads the atom files.
    from ase.io import read
    xyz = read(str(d / "out.atoms.xyz"))
    lmp = read(str(d / "out.atoms.lmp"), format="lammps-data", style="atomic")
    n = js["atoms"]["count"]
    check(len(xyz) == n and len(lmp) == n and abs(n - 3000) < 0.1 * 3000, f"{kind}: ASE reads {n} atoms twice")
    held = sum(s["atoms"] for s in segments_of(js))
    check(0 < tw["shared_atoms"] and n + tw["shared_atoms"] <= held,
          f"{kind}: the segments' {held} atoms hold {tw['shared_atoms']} shared ones once")


def case_command_line(tavex, out):
    def listing(d):
        return sorted(p.name for p in d.iterdir())

    inputs = ["Input_TAVEX.input", "p.facets"]
    refused = [
        (["--twin-energy", "0.1"], "needs --twinned"),
        (["--strain-energy", "1"], "needs --twinned"),
        (["--legacy"], "needs --twinned"),
        (["--twinned", "cube"], "unknown twinned particle"),
        (["--twinned", "decahedron", "--twin-energy", "-1"], "at least 0"),
        (["--twinned", "decahedron", "--lattice", "hexagonal:2.9,4.7"], "must be cubic"),
        (["--twinned", "decahedron", "--point-group", "432"], "m-3m"),
        (["--twinned", "decahedron", "--diameter", "50"], "sized by --atoms only"),
        (["--twinned", "decahedron", "--energy-unit", "J/m2"], "--energy-unit is not taken for a twinned particle"),
    ]
    for args, says in refused:
        d = setup(out / "cli", GOLD)
        res = run(tavex, d, *args, "--export", "json")
        check(res.returncode == 2 and says in res.stderr and listing(d) == inputs and res.stdout == "",
              f"{' '.join(args)}: exit 2 before anything is read or written ({first_line(res.stderr)})")
    d = setup(out / "cli", GOLD, kind=2)
    res = run(tavex, d, "--twinned", "decahedron", "--export", "json")
    check(res.returncode == 2 and "fcc" in res.stderr and listing(d) == inputs, "a bcc filling is refused")
    d = setup(out / "cli", GOLD)
    (d / "p.facets").write_text("2\nS 1 1 1 w 1.0 x 1\nB 0 0 1 w 0.5 x 1\n")
    res = run(tavex, d, "--twinned", "icosahedron", "--export", "json")
    check(res.returncode == 2 and "no base facet" in res.stderr and listing(d) == inputs, "a base facet is refused")

    d = setup(out / "cli", GOLD, fill=False)
    res = run(tavex, d, "--twinned", "decahedron", "--export", "json,stl")
    check(res.returncode == 0 and listing(d) == sorted(inputs + ["out.summary.json", "out.solid.stl"]),
          f"--twinned writes the exports only: {listing(d)}")
    check(res.stdout.startswith("tavex: a decahedron of 5 segments") and "HERE:" not in res.stdout,
          "its standard output is the summary")
    res = run(tavex, d, "--twinned", "decahedron", "--legacy", "--export", "json")
    legacy = ["out.vertices.dat", "out.AREAS.dat", "out.volume.dat", "out.normals-multiplicity.txt"]
    check(res.returncode == 0 and all((d / f).exists() for f in legacy) and "EULER WINS" in res.stdout and
          "tavex: a decahedron" in res.stdout, "--legacy adds the legacy run of the single crystal")
    check("twinned" in summary(d), "... and the summary is the twinned particle's")


def case_energies(tavex, out):
    from pymatgen.analysis.wulff import WulffShape
    from pymatgen.core.lattice import Lattice
    for kind in ("decahedron", "icosahedron"):
        d = setup(out / f"energy-{kind}", GOLD)
        res = run(tavex, d, "--twinned", kind, "--twin-energy", "0.015", "--atoms", "5000", "--strain-energy", "0",
                  "--export", "json")
        check(res.returncode == 0, f"{kind}: exit 0")
        js = summary(d)
        tw, e = js["twinned"], js["twinned"]["energy"]
        gamma = tw["surface_energies"]
        surface = sum(gamma[p["family"] - 1] * p["area"] for p in js["planes"] if p["vertices"])
        twin_area = sum(b["area"] for b in tw["twin_boundaries"])
        v = js["solid"]["volume"]
        check(abs(e["surface"] - surface) < 1e-12 * surface and abs(e["twin"] - 0.015 * twin_area) < 1e-12 * e["twin"],
              f"{kind}: surface {e['surface']} and twin {e['twin']} energies from the summary's faces")
        check(abs(e["per_v23"] - (surface + e["twin"]) / v ** (2 / 3)) < 1e-12 * e["per_v23"], f"{kind}: per V^(2/3)")
        w = WulffShape(Lattice.cubic(A_AU), [(1, 1, 1), (1, 0, 0), (1, 1, 0)], [g for _, g in GOLD])
        theirs = w.weighted_surface_energy * w.surface_area / w.volume ** (2 / 3)
        check(abs(e["single_crystal_per_v23"] - theirs) < 1e-9 * theirs,
              f"{kind}: the single crystal's {e['single_crystal_per_v23']} is pymatgen's {theirs}")
        check(abs(e["single_crystal_total"] - theirs * v ** (2 / 3)) < 1e-9 * e["single_crystal_total"],
              f"{kind}: ... at the particle's volume")
        # The strain term decides: without it the twinned particle (lower per V^(2/3)) wins; with W past the gap
        # per volume the single crystal does.
        gap = (e["single_crystal_total"] - e["surface"] - e["twin"]) / v
        check(gap > 0 and e["favoured"] == kind, f"{kind}: favoured without strain energy")
        for factor, expect in [(0.5, kind), (2.0, "single crystal")]:
            run(tavex, d, "--twinned", kind, "--twin-energy", "0.015", "--atoms", "5000", "--strain-energy",
                repr(factor * gap), "--export", "json")
            e2 = summary(d)["twinned"]["energy"]
            check(e2["favoured"] == expect and abs(e2["strain"] - factor * gap * v) < 1e-9 * e2["strain"],
                  f"{kind}: W = {factor} x the gap per volume: {e2['favoured']}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tavex", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("case")
    a = ap.parse_args()
    out = Path(a.out)
    out.mkdir(parents=True, exist_ok=True)
    cases = {"icosahedra": case_icosahedra, "decahedra": case_decahedra, "sizes": case_sizes,
             "readers_decahedron": lambda t, o: case_readers(t, o, "decahedron"),
             "readers_icosahedron": lambda t, o: case_readers(t, o, "icosahedron"),
             "command_line": case_command_line, "energies": case_energies}
    cases[a.case](a.tavex, out / a.case)
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)


if __name__ == "__main__":
    main()
