"""The module gives the command line's values and files for the same input: summary() is out.summary.json,
write() writes the bytes of --export, from_facet_file reads the legacy inputs as the legacy run does."""
import filecmp
import json
import math
import shutil
import subprocess
from pathlib import Path

import numpy as np
import pytest

from conftest import BINARY, COBALT, GOLD, RUTILE, SOURCE_DIR, family_line, gold_lines, tavex

TITLE = "gold, {111} and {100}"

# Particle arguments and the command line's facet lines and options for the same particle.
CASES = {
    "gold": (dict(energies=GOLD, lattice="cubic:4.08"), gold_lines(), "--lattice cubic:4.08 --point-group m-3m"),
    "cobalt": (COBALT, [family_line("S", (0, 0, 1), 1.0), family_line("S", (1, 0, 0), 1.1),
                        family_line("S", (1, 0, 1), 1.05)], "--lattice hexagonal:2.507,4.069 --point-group 6/mmm"),
    "rutile": (RUTILE, [family_line("S", (1, 1, 0), 1.0), family_line("S", (1, 0, 0), 1.1),
                        family_line("S", (1, 0, 1), 1.05), family_line("S", (0, 0, 1), 0.9)],
               "--lattice tetragonal:4.594,2.959 --point-group 4/mmm"),
    "supported": (dict(energies=GOLD, lattice="cubic:4.08", base=((0, 0, 1), 0.3)),
                  [*gold_lines(), family_line("B", (0, 0, 1), 0.3)], "--lattice cubic:4.08 --point-group m-3m"),
    # Open: the {100} planes in the plane z = 0 only.
    "open": (dict(energies={(1, 0, 0): 1.0}, point_group="4/mmm"), [family_line("S", (1, 0, 0), 1.0)],
             "--lattice cubic:1 --point-group 4/mmm"),
}


@pytest.mark.parametrize("case", CASES)
def test_summary_is_the_command_lines(cli, case):
    kwargs, lines, args = CASES[case]
    p = tavex.Particle(**kwargs, title=TITLE)
    expected = cli.summary(lines, args.split(), title=TITLE)
    assert p.summary() == expected
    # The properties are the summary's numbers.
    solid = expected["solid"]
    assert p.closed == solid["closed"] and p.surface_area == solid["area"] and p.volume == solid["volume"]
    assert (p.tot_edges, p.tot_corner_sites) == (solid["edges"], solid["vertices"])
    assert p.edge_length == solid["edge_length"] and p.anisotropy == solid["anisotropy"]
    assert p.shape_factor == solid["shape_factor"] and p.effective_radius == solid["effective_radius"]
    assert np.array_equal(p.vertices, np.array(expected["vertices"]).reshape(-1, 3))
    assert np.array_equal(p.edges, np.array(expected["edges"], dtype=np.int64).reshape(-1, 2))
    with_facet = [q for q in expected["planes"] if q["vertices"]]
    assert [(f["plane"] + 1, f["polygon"], f["area"], list(f["normal"])) for f in p.facets] == \
        [(q["index"], q["vertices"], q["area"], q["normal"]) for q in with_facet]
    families = [f for f in expected["families"] if f["type"] == "S"]
    assert list(p.area_fraction_dict.values()) == [f["area_fraction"] for f in families]
    assert list(p.area_fraction_dict) == [k for k in kwargs["energies"]]
    assert p.base == expected["base"]
    assert p.open_direction == solid["open_direction"]


def test_every_export_is_the_command_lines(cli, tmp_path):
    kwargs, lines, args = CASES["supported"]
    p = tavex.Particle(**kwargs, title=TITLE)
    d = cli.run(lines, args.split(), title=TITLE, exports=("stl", "obj", "vtk", "geo", "json", "html"))
    out = tmp_path / "mine"
    out.mkdir()
    for ext, theirs in [("stl", "out.solid.stl"), ("vtk", "out.solid.vtk"), ("geo", "out.solid.geo"),
                        ("json", "out.summary.json"), ("html", "out.view.html")]:
        p.write(out / f"np.{ext}")
        assert (out / f"np.{ext}").read_bytes() == (d / theirs).read_bytes(), ext
    # The OBJ names its material file beside it.
    p.write(str(out / "np.obj"))
    assert (out / "np.mtl").read_bytes() == (d / "out.solid.mtl").read_bytes()
    assert (out / "np.obj").read_text() == (d / "out.solid.obj").read_text().replace("mtllib out.solid.mtl",
                                                                                      "mtllib np.mtl")


def test_obj_materials_are_read_from_the_file_beside_it(tmp_path):
    """assimp, a real reader of OBJ, takes the materials of np.mtl (one per family with a facet); without that
    file it has only its default material."""
    def materials():
        r = subprocess.run(["assimp", "info", str(tmp_path / "np.obj")], capture_output=True, text=True, check=True)
        counts = [line.split()[-1] for line in r.stdout.splitlines() if line.strip().startswith("Materials:")]
        return int(counts[0]), r.stdout
    tavex.Particle(GOLD, lattice="cubic:4.08").write(tmp_path / "np.obj")
    count, text = materials()
    assert count == 2 and "'family_1'" in text and "'family_2'" in text, text
    (tmp_path / "np.mtl").unlink()
    assert materials()[0] == 1


def gallery_args(example):
    options = Path(SOURCE_DIR, "examples", example, "options")
    words = options.read_text().split() if options.exists() else []
    # from_facet_file takes the cell and the group; a --structure filling is not one of its arguments yet, so both
    # sides run on the control file's type_lattice.
    pairs = [(n, v) for n, v in zip(words[::2], words[1::2]) if n in ("--lattice", "--point-group")]
    words = [x for pair in pairs for x in pair]
    kw = {name.lstrip("-").replace("-", "_"): value for name, value in pairs}
    return words, kw


@pytest.mark.parametrize("example", ["cube", "fcc-nanoparticle", "supported-particle", "atomistic-fcc",
                                     "cobalt-particle"])
def test_from_facet_file_is_the_legacy_run(tmp_path, example):
    src = Path(SOURCE_DIR, "examples", example)
    d = tmp_path / example
    shutil.copytree(src, d)
    words, kw = gallery_args(example)
    facet = d / (d / "Input_TAVEX.input").read_text().splitlines()[1].split("'")[1]
    p = tavex.from_facet_file(facet, control=d / "Input_TAVEX.input", **kw)
    subprocess.run([BINARY, "-C", str(d), "--export", "json,html", *words], check=True, capture_output=True)
    assert p.summary() == json.loads((d / "out.summary.json").read_text())
    # The page carries the atoms, in the cell file's rows, when the control file fills the solid.
    p.write(tmp_path / "view.html")
    assert (tmp_path / "view.html").read_bytes() == (d / "out.view.html").read_bytes()


def test_mode_1_and_b_values_as_the_legacy_run_without_rewriting_the_file(cli):
    # Mode 1 sets w = factor * d_hkl; a b value is an in-plane distance.
    lines = [family_line("S", (1, 1, 1), 1.0), "S 1 0 0 b 1.2 x -1", family_line("S", (0, 0, 1), 1.0, -1)]
    d = cli.run(lines, mode=1, factor=10.0, title="mode 1")
    # The legacy run rewrote its facet file; the module reads a fresh copy and leaves it alone.
    fresh = d / "fresh.facets"
    fresh.write_text(f"{len(lines)}\n" + "\n".join(lines) + "\n")
    before = fresh.read_bytes()
    p = tavex.from_facet_file(fresh, control=d / "Input_TAVEX.input")
    assert fresh.read_bytes() == before
    assert p.summary() == json.loads((d / "out.summary.json").read_text())
    assert [f["w"] for f in p.summary()["families"]] == [10 / math.sqrt(3), 10.0, 10.0]


def test_the_atoms_are_the_command_lines_atoms_option(cli, tmp_path):
    """atoms(natoms=...) fills at the factor --atoms finds: the same summary, atom files and positions."""
    d = cli.run(gold_lines(), ["--point-group", "m-3m", "--atoms", "3000", "--element", "Au"], fill=1, a=4.08,
                title=TITLE, exports=("json", "xyz", "lammps"))
    p = tavex.from_facet_file(d / "p.facets", control=d / "Input_TAVEX.input", point_group="m-3m")
    a = p.atoms(natoms=3000, element="Au")
    expected = json.loads((d / "out.summary.json").read_text())
    assert p.summary(atoms=a) == expected
    assert a.info["factor"] == expected["atoms"]["size"]["factor"] and len(a) == expected["atoms"]["count"]
    p.write(tmp_path / "au.xyz", atoms=a)
    p.write(tmp_path / "au.lmp", atoms=a)
    assert filecmp.cmp(tmp_path / "au.xyz", d / "out.atoms.xyz", shallow=False)
    assert filecmp.cmp(tmp_path / "au.lmp", d / "out.atoms.lmp", shallow=False)
    # The same from a Particle on the cubic cell of gold, which the filling takes a from.
    q = tavex.Particle(GOLD, lattice="cubic:4.08", title=TITLE)
    b = q.atoms(structure="fcc", natoms=3000, element="Au")
    assert np.array_equal(b.positions, a.positions) and b.info["factor"] == a.info["factor"]
    import ase.io
    read = ase.io.read(d / "out.atoms.xyz")
    # The file's box starts at the origin: its positions are the particle's shifted by the offset it states.
    assert np.allclose(read.positions - read.info["offset"], b.positions, rtol=0, atol=1e-12)
    assert np.all(read.positions > 0) and np.all(read.positions < read.cell.lengths())
    assert list(read.arrays["cn"]) == list(b.arrays["cn"]) and list(read.arrays["site"]) == list(b.arrays["site"])


def test_atoms_written_from_a_copy_or_after_another_filling(tmp_path):
    p = tavex.Particle(GOLD, lattice="cubic:4.08")
    a = p.atoms(structure="fcc", natoms=500, element="Pt")
    p.write(tmp_path / "first.xyz", atoms=a)
    p.atoms(structure="bcc", natoms=200)
    p.write(tmp_path / "again.xyz", atoms=a.copy())
    assert (tmp_path / "first.xyz").read_bytes() == (tmp_path / "again.xyz").read_bytes()
    moved = a.copy()
    moved.translate((1.0, 0.0, 0.0))
    with pytest.raises(tavex.InputError, match="not this particle's filling"):
        p.write(tmp_path / "moved.xyz", atoms=moved)
    with pytest.raises(tavex.InputError, match="need the atoms"):
        p.write(tmp_path / "none.xyz")


def test_scaled_sizes(cli):
    p = tavex.Particle(GOLD, lattice="cubic:4.08")
    by_d = p.scaled(diameter=50.0)
    assert by_d.effective_radius * 2 == pytest.approx(50.0, rel=1e-12)
    assert by_d.summary() == tavex.Particle({k: v * by_d.factor for k, v in GOLD.items()},
                                            lattice="cubic:4.08").summary()
    by_v = p.scaled(volume=1000.0)
    assert by_v.volume == pytest.approx(1000.0, rel=1e-12)
    by_n = p.scaled(natoms=3000, structure="fcc")
    assert by_n.factor == p.atoms(structure="fcc", natoms=3000).info["factor"]
    assert len(by_n.atoms(structure="fcc")) == len(p.atoms(structure="fcc", natoms=3000))
