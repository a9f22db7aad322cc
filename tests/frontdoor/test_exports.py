"""The exports as their users' tools read them, with no key or option of ours: one length unit for all of a run's
exports (meshio, VTK, gmsh, numpy on the STL, ASE), the atoms inside what ASE takes for their box (its neighbour list
on the file as read), the species and units of the LAMMPS data (ASE, LAMMPS), and titles with characters the
headers cannot carry."""
import json
import re
import shutil
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

from conftest import control_file, copy_example, limited_memory, read_vtk, run, summary

IN_ANGSTROM = {"angstrom": 1.0, "nm": 10.0, "bohr": 0.529177210903}
LAMMPS_STYLE = {"angstrom": "metal", "nm": "nano", "bohr": "electron"}


def gold_cluster(d, title=b"gold cluster", a=0.408):
    """The atomistic-fcc example (lengths in nm) with this title and lattice constant, rows in filling order."""
    copy_example("atomistic-fcc", d)
    (d / "Input_TAVEX.input").write_bytes(control_file("au-cluster.facets", title, 1, 3, a, 0, 2))
    return d


def stl_points(path):
    raw = Path(path).read_bytes()
    n = int.from_bytes(raw[80:84], "little")
    tri = np.frombuffer(raw[84:], dtype=np.dtype([("n", "<f4", 3), ("v", "<f4", (3, 3)), ("a", "<u2")]), count=n)
    return tri["v"].reshape(-1, 3).astype(float)


def gmsh_points(d, tmp):
    meshio = pytest.importorskip("meshio")
    gmsh = shutil.which("gmsh") or pytest.skip("gmsh not installed")
    msh = Path(tmp) / "solid.msh"
    p = subprocess.run([gmsh, "-3", "out.solid.geo", "-o", str(msh), "-format", "msh41", "-nt", "1"], cwd=d,
                       capture_output=True, text=True)
    assert p.returncode == 0, p.stdout[-1000:] + p.stderr
    return meshio.read(msh).points


# (input unit, --export-unit or None): the default is angstrom whatever the input's unit.
UNITS = [("nm", None), ("nm", "nm"), ("angstrom", "bohr")]


@pytest.mark.parametrize("input_unit,export_unit", UNITS)
def test_every_export_of_a_run_is_in_one_length_unit(tmp_path, input_unit, export_unit):
    meshio = pytest.importorskip("meshio")
    ase_io = pytest.importorskip("ase.io")
    d = gold_cluster(tmp_path / "run")
    words = ["-C", d, "--export", "all", "--element", "Au", "--length-unit", input_unit]
    if export_unit:
        words += ["--export-unit", export_unit]
    run(words, tmp_path)
    unit = export_unit or "angstrom"
    k = IN_ANGSTROM[input_unit] / IN_ANGSTROM[unit]
    s = summary(d)
    assert (s["length_unit"], s["input_length_unit"]) == (unit, input_unit)
    v = np.array(s["vertices"])
    # The legacy vertex list (5 decimals, the input's unit), which the exports follow scaled.
    legacy = np.loadtxt(d / "out.vertices.dat", usecols=(1, 2, 3), max_rows=len(v))
    assert np.allclose(v, legacy * k, rtol=0, atol=1e-5 * k)
    assert np.array_equal(meshio.read(d / "out.solid.obj").points, v)
    assert np.array_equal(np.array(read_vtk(d / "out.solid.vtk")[0]), v)
    stl = stl_points(d / "out.solid.stl")
    assert np.allclose(np.sort(np.unique(stl.round(4), axis=0), axis=0), np.sort(v.round(4), axis=0), atol=1e-4 * k)
    g = gmsh_points(d, tmp_path)
    assert np.allclose(g.min(axis=0), v.min(axis=0), rtol=1e-9) and np.allclose(g.max(axis=0), v.max(axis=0), rtol=1e-9)
    # The atoms: the cell file's (10 decimals, the input's unit) in the export unit, inside the meshes' solid.
    cls = np.loadtxt(d / "out.atomistic-cell.cls", skiprows=4, usecols=(0, 1, 2))
    xyz = ase_io.read(d / "out.atoms.xyz", format="extxyz")
    # The atom files' frame: a box from the origin, the positions shifted by the offset the summary states.
    offset = np.array(s["atoms"]["file_offset"])
    assert np.array_equal(xyz.info["offset"], offset)
    atoms = xyz.positions - offset
    assert np.allclose(atoms, cls * k, rtol=0, atol=1e-9 * max(1, k))
    assert np.all(atoms >= v.min(axis=0) - 1e-9) and np.all(atoms <= v.max(axis=0) + 1e-9)
    assert np.all(xyz.cell.scaled_positions(xyz.positions) > 0) and np.all(xyz.cell.scaled_positions(xyz.positions) < 1)
    assert xyz.info["length_unit"] == unit
    # LAMMPS data in the units style its first line names; ASE gives angstrom and g/mol.
    style = re.search(r"units (\w+)", (d / "out.atoms.lmp").read_text().split("\n")[0]).group(1)
    assert style == LAMMPS_STYLE[unit]
    lmp = ase_io.read(d / "out.atoms.lmp", format="lammps-data", style="atomic", units=style)
    assert np.allclose(lmp.positions, xyz.positions * IN_ANGSTROM[unit], rtol=1e-8, atol=1e-12)
    # ASE's unit constants differ from ours in the 8th digit.
    assert np.allclose(lmp.get_masses(), 196.966569, rtol=1e-7)
    for header, text in (("out.solid.obj", "# lengths in %s"), ("out.solid.geo", "// lengths in %s"),
                         ("out.solid.vtk", "tavex (lengths in %s)")):
        assert text % unit in (d / header).read_text()
    assert (d / "out.solid.stl").read_bytes().startswith(b"tavex binary STL (%s)" % unit.encode())


NEIGHBOURS = r"""
import sys
import numpy as np
from ase.io import read
from ase.neighborlist import neighbor_list
atoms = read(sys.argv[1], format="extxyz")
cell = atoms.cell
if cell.any():  # a box, when there is one, holds the atoms as they are
    s = cell.scaled_positions(atoms.positions)
    assert (s >= 0).all() and (s <= 1).all(), "atoms outside the box"
count = np.bincount(neighbor_list("i", atoms, float(sys.argv[2])), minlength=len(atoms))
bad = np.nonzero(count != atoms.arrays["cn"])[0]
assert len(bad) == 0, "%d atoms whose cn differs from ASE's" % len(bad)
print(len(atoms), "atoms, cn as ASE's neighbour list")
"""


@pytest.mark.parametrize("a", ["0.408", "0.2"])
def test_ase_neighbour_list_on_the_xyz_file_as_read(tmp_path, a):
    """ASE's neighbour list on out.atoms.xyz, read as it is, within 2 GiB: every atom's count equals its cn."""
    pytest.importorskip("ase.neighborlist")
    d = gold_cluster(tmp_path / "run", a=float(a))
    run(["-C", d, "--export", "xyz", "--element", "Au", "--length-unit", "nm"], tmp_path)
    a_angstrom = float(a) * 10
    cutoff = (a_angstrom / 2 ** 0.5 + a_angstrom) / 2  # between the first and the second fcc shell
    p = subprocess.run([sys.executable, "-c", NEIGHBOURS, str(d / "out.atoms.xyz"), str(cutoff)], capture_output=True,
                       text=True, timeout=300, preexec_fn=limited_memory(2))
    assert p.returncode == 0, p.stderr[-1500:]


@pytest.mark.parametrize("element", ["Pt", "Au", "Cu"])
def test_the_lammps_data_names_its_species_by_mass_and_comment(tmp_path, element):
    """The one atom type's mass (and the element in its comment, as LAMMPS' write_data labels a type): ASE reads the
    mass, from which the element follows (ASE 3.23 and later do that themselves); LAMMPS reads it."""
    ase_io = pytest.importorskip("ase.io")
    ase_data = pytest.importorskip("ase.data")
    d = gold_cluster(tmp_path / "run")
    run(["-C", d, "--export", "lammps", "--element", element, "--length-unit", "nm"], tmp_path)
    text = (d / "out.atoms.lmp").read_text()
    masses = re.search(r"\nMasses\n\n(.*)\n", text).group(1)
    assert re.fullmatch(r"1 [0-9.]+\s+# %s" % element, masses), masses
    lmp = ase_io.read(d / "out.atoms.lmp", format="lammps-data", style="atomic")
    nearest = np.abs(ase_data.atomic_masses[None, :] - lmp.get_masses()[:, None]).argmin(axis=1)
    assert set(ase_data.chemical_symbols[z] for z in nearest) == {element}
    lammps = shutil.which("lmp")
    if lammps:
        (tmp_path / "in.read").write_text("units metal\natom_style atomic\natom_modify map array\nboundary s s s\nread_data %s\n"
                                          "print \"mass $(mass[1])\"\n" % (d / "out.atoms.lmp"))
        p = subprocess.run([lammps, "-in", "in.read", "-log", "none"], cwd=tmp_path, capture_output=True, text=True)
        assert p.returncode == 0, p.stdout[-1000:] + p.stderr
        assert abs(float(re.search(r"^mass (\S+)", p.stdout, re.M).group(1)) - lmp.get_masses()[0]) < 1e-6


# Å, γ, a tab, SOH, NUL, a byte that is no part of UTF-8, a quote and a backslash.
HOSTILE = b"Pt \xc3\x85 \xce\xb3\ttab\x01\x00nul \xff \"q\" \\ end"
AS_TEXT = "Pt \u00c5 \u03b3\ttab\x01\x00nul \u00ff \"q\" \\ end"


def no_control(b):
    return not re.search(rb"[\x00-\x08\x0b-\x1f\x7f]", b)


def test_a_hostile_title_reaches_every_reader(tmp_path):
    meshio = pytest.importorskip("meshio")
    ase_io = pytest.importorskip("ase.io")
    d = gold_cluster(tmp_path / "run", title=HOSTILE)
    run(["-C", d, "--export", "all", "--element", "Au", "--length-unit", "nm"], tmp_path)
    # The JSON and the page keep the title exactly (the stray byte read as Latin-1).
    assert summary(d)["title"] == AS_TEXT
    page = d / "out.view.html"
    if page.exists():
        html = page.read_bytes()
        assert no_control(html.replace(b"\t", b"").replace(b"\n", b"")), "a control character in the page"
        html = html.decode("utf-8")
        data = re.search(r'<script type="application/json" id="tavex-data">(.*?)</script>', html, re.S)
        assert json.loads(data.group(1))["title"] == AS_TEXT
        assert "<title>Pt \u00c5 \u03b3 tab  nul \u00ff &quot;q&quot; \\ end</title>" in html
    # Every other header: no control character, ASCII in the mesh formats and LAMMPS, UTF-8 in the XYZ.
    for name in ("out.solid.obj", "out.solid.mtl", "out.solid.vtk", "out.solid.geo", "out.atoms.lmp"):
        raw = (d / name).read_bytes()
        assert raw.isascii() and no_control(raw), name
    stl = (d / "out.solid.stl").read_bytes()[:80]
    text = stl.split(b"\0")[0]
    assert text.isascii() and no_control(text) and set(stl[len(text):]) == {0}
    xyz = (d / "out.atoms.xyz").read_bytes().split(b"\n")[1]
    assert no_control(xyz)
    xyz.decode("utf-8")
    # The readers.
    atoms = ase_io.read(d / "out.atoms.xyz", format="extxyz")
    assert atoms.info["title"] == "Pt \u00c5 \u03b3 tab  nul \u00ff \"q\" \\ end"
    assert len(ase_io.read(d / "out.atoms.lmp", format="lammps-data", style="atomic")) == len(atoms)
    assert len(meshio.read(d / "out.solid.obj").points) == summary(d)["solid"]["vertices"]
    assert len(read_vtk(d / "out.solid.vtk")[0]) == summary(d)["solid"]["vertices"]
    assert len(gmsh_points(d, tmp_path)) > 0
    admesh = shutil.which("admesh")
    if admesh:
        p = subprocess.run([admesh, "out.solid.stl"], cwd=d, capture_output=True)
        assert p.returncode == 0, p.stderr


def test_a_hostile_title_of_tavex_shape_is_written_as_the_run_writes_it(tmp_path):
    title = AS_TEXT.replace("\x00", "")
    d = gold_cluster(tmp_path / "run", title=HOSTILE.replace(b"\x00", b"").replace(b"\xff", "\u00ff".encode()))
    run(["-C", d, "--export", "obj,vtk,geo,json", "--length-unit", "nm", "--lattice", "cubic:0.408"], tmp_path)
    out = tmp_path / "shape"
    run(["shape", d / "au-cluster.facets", "--lattice", "cubic:0.408", "--length-unit", "nm", "--structure", "fcc",
         "--title", title, "--export", "obj,vtk,geo,json", "-C", out], tmp_path)
    for name in ("out.solid.obj", "out.solid.vtk", "out.solid.geo", "out.summary.json"):
        assert (out / name).read_bytes() == (d / name).read_bytes(), name
