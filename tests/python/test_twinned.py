"""Twinned particles in the module: TwinnedParticle's numbers, files and atoms are the command line's --twinned
run's for the same input."""
import json
import pickle

import numpy as np
import pytest
from ase.io import read

from conftest import family_line, tavex

GOLD3 = {(1, 1, 1): 1.283, (1, 0, 0): 1.627, (1, 1, 0): 1.700}
GOLD3_LINES = [family_line("S", hkl, w) for hkl, w in GOLD3.items()]
TITLE = "gold, twinned"

# (kind, twin energy, strain energy density or None)
CASES = [("decahedron", 0.015, None), ("icosahedron", 0.015, 0.06667), ("decahedron", 0.0, 0.001726)]


def twinned_args(kind, g, w):
    args = ["--lattice", "cubic:4.08", "--twinned", kind, "--twin-energy", repr(g)]
    return args + (["--strain-energy", repr(w)] if w is not None else [])


@pytest.mark.parametrize("kind, g, w", CASES)
def test_numbers_are_the_command_lines(cli, kind, g, w):
    p = tavex.TwinnedParticle(GOLD3, kind, g, w, lattice="cubic:4.08", title=TITLE)
    expected = cli.summary(GOLD3_LINES, twinned_args(kind, g, w), title=TITLE)
    assert p.summary() == expected
    tw, solid = expected["twinned"], expected["solid"]
    assert (p.kind, p.twin_energy, p.strain_energy) == (kind, g, w)
    assert p.segment_count == len(tw["segments"]) == {"decahedron": 5, "icosahedron": 20}[kind]
    assert p.twin_area == tw["twin_area"] and p.energy == tw["energy"] and p.strain == tw["strain"]
    assert (p.energy["favoured"] is None) == (w is None)
    assert p.volume == solid["volume"] == tw["volume"] and p.surface_area == solid["area"] == tw["area"]
    assert list(p.area_fraction_dict.values()) == [f["area_fraction"] for f in expected["families"]]
    assert (p.tot_edges, p.tot_corner_sites) == (solid["edges"], solid["vertices"])
    assert np.array_equal(p.vertices, np.array(expected["vertices"]).reshape(-1, 3))
    with_facet = [q for q in expected["planes"] if q["vertices"]]
    assert [(f["plane"] + 1, f["polygon"]) for f in p.facets] == [(q["index"], q["vertices"]) for q in with_facet]
    assert len(p.facets) == solid["faces"]


def test_files_are_the_command_lines(cli, tmp_path):
    p = tavex.TwinnedParticle(GOLD3, "decahedron", 0.015, lattice="cubic:4.08", title=TITLE)
    exports = ("stl", "obj", "vtk", "geo", "json") + (("html",) if tavex._tavex.viewer_available() else ())
    d = cli.run(GOLD3_LINES, twinned_args("decahedron", 0.015, None), title=TITLE, exports=exports)
    names = {"stl": "out.solid.stl", "vtk": "out.solid.vtk", "geo": "out.solid.geo", "json": "out.summary.json",
             "html": "out.view.html"}
    for ext in exports:
        if ext == "obj":
            continue
        p.write(tmp_path / f"dh.{ext}")
        assert (tmp_path / f"dh.{ext}").read_bytes() == (d / names[ext]).read_bytes(), ext
    # The gmsh geometry is the twinned one: a volume per segment.
    assert 'Physical Volume("segment 5"' in (tmp_path / "dh.geo").read_text()
    p.write(tmp_path / "dh.obj")
    assert (tmp_path / "dh.mtl").read_bytes() == (d / "out.solid.mtl").read_bytes()
    assert (tmp_path / "dh.obj").read_text() == (d / "out.solid.obj").read_text().replace("mtllib out.solid.mtl",
                                                                                        "mtllib dh.mtl")


@pytest.mark.parametrize("kind, natoms", [("icosahedron", 147), ("decahedron", 500)])
def test_atoms_are_the_command_lines(cli, tmp_path, kind, natoms):
    """An icosahedron of {111} alone sized to 147 atoms is the Mackay icosahedron; the summary with the atoms and the
    atom files are the command line's --atoms run's."""
    energies = {(1, 1, 1): 1.0} if kind == "icosahedron" else GOLD3
    p = tavex.TwinnedParticle(energies, kind, lattice="cubic:4.08", title=TITLE)
    atoms = p.atoms(natoms=natoms, element="Au")
    d = cli.run([family_line("S", hkl, w) for hkl, w in energies.items()],
                twinned_args(kind, 0.0, None) + ["--atoms", str(natoms), "--element", "Au"], title=TITLE, fill=1,
                a=4.08, exports=("json", "xyz"))
    expected = json.loads((d / "out.summary.json").read_text())
    assert len(atoms) == expected["atoms"]["count"] == atoms.info["count"]
    if kind == "icosahedron":
        assert len(atoms) == 147
    assert p.summary(atoms) == expected
    # Twelve neighbours inside, as in the bulk, on the twin planes too.
    assert atoms.arrays["cn"].max() == 12 and (atoms.arrays["site"] == "bulk").any()
    p.write(tmp_path / "p.xyz", atoms=atoms)
    assert (tmp_path / "p.xyz").read_bytes() == (d / "out.atoms.xyz").read_bytes()
    back = read(str(tmp_path / "p.xyz"))
    assert len(back) == len(atoms) and set(back.get_chemical_symbols()) == {"Au"}
    # Atoms that the particle did not make are refused by write, as for a single crystal.
    moved = atoms.copy()
    moved.positions[0] += 0.1
    with pytest.raises(tavex.InputError, match="not this particle's filling"):
        p.write(tmp_path / "q.xyz", atoms=moved)
    # Rebuilt from the atoms' info when they are not the last filling.
    p.atoms(a=4.0)
    assert p.summary(atoms) == expected


def test_refusals_are_the_command_lines():
    with pytest.raises(tavex.UsageError, match="must be cubic"):
        tavex.TwinnedParticle(GOLD3, "decahedron", lattice="hexagonal:2.9,4.7")
    with pytest.raises(tavex.UsageError, match="point group m-3m"):
        tavex.TwinnedParticle(GOLD3, "icosahedron", point_group="432")
    with pytest.raises(tavex.UsageError, match="unknown twinned particle"):
        tavex.TwinnedParticle(GOLD3, "cube")
    with pytest.raises(tavex.UsageError, match="at least 0"):
        tavex.TwinnedParticle(GOLD3, "decahedron", -1.0)
    p = tavex.TwinnedParticle(GOLD3, "decahedron", lattice="cubic:3.3")
    with pytest.raises(tavex.UsageError, match="not kind 2"):
        p.atoms("bcc")
    with pytest.raises(tavex.UsageError, match="atom count"):
        p.scaled(diameter=20)


def test_pickles_by_its_inputs():
    p = tavex.TwinnedParticle(GOLD3, "icosahedron", 0.015, 0.06667, lattice="cubic:4.08")
    q = pickle.loads(pickle.dumps(p))
    assert type(q) is tavex.TwinnedParticle and q.summary() == p.summary()
    assert repr(q).startswith("<tavex.TwinnedParticle: icosahedron of 20 segments")
