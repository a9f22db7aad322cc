"""The program's crystal structures, sizes, energies, Winterbottom base and open shapes against independent tools:
ASE's bulk/crystal structures cut by the same planes and its neighbour list, ASE's wulff_construction, pymatgen's
WulffShape, LAMMPS read_data; closed forms where there is one. TAVEX names the binary (CMake passes it)."""
import json
import math
import os
import shutil
import subprocess

import numpy as np
import pytest

ase = pytest.importorskip("ase")
from ase.build import bulk  # noqa: E402
from ase.cluster import wulff_construction  # noqa: E402
from ase.neighborlist import neighbor_list  # noqa: E402
from ase.spacegroup import crystal  # noqa: E402
import ase.io  # noqa: E402
from scipy.spatial import cKDTree  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("TAVEX_SOURCE_DIR", os.path.dirname(os.path.dirname(HERE)))
TAVEX = os.environ.get("TAVEX", os.path.join(SOURCE, "build", "tavex"))


def control(lattice=3, a=1.0, fill=1, sort=0, title="structures"):
    return "%s\n'f.facets'\n0 1.0\n%d\n%d\n%r\n%d\n1\n" % (title, fill, lattice, a, sort)


def facet_file(families):
    """families: (letter, h, k, l, w, code) tuples."""
    return "%d\n" % len(families) + "".join("%s %d %d %d w %r x %d\n" % f for f in families)


def run(d, families, args, lattice=3, a=1.0, fill=1, stdin=""):
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "Input_TAVEX.input"), "w") as f:
        f.write(control(lattice, a, fill))
    with open(os.path.join(d, "f.facets"), "w") as f:
        f.write(facet_file(families))
    return subprocess.run([TAVEX] + list(args), cwd=d, input=stdin, capture_output=True, text=True)


def summary(d):
    with open(os.path.join(d, "out.summary.json")) as f:
        return json.load(f)


def atom_count(out):
    for line in out.splitlines():
        if "out.atomistic-cell.cls" in line and "{" in line:
            return int(line.split("{")[1].split()[0])
    return None


# Plane constraints of the summary's planes in A: outward unit normal n and distance d, n . x <= d, the normals
# from the Miller indices on ASE's reciprocal cell (not the program's normals).
def planes_of(js, reciprocal):
    k = {"angstrom": 1.0, "nm": 10.0, "bohr": 0.529177210903}[js["length_unit"]]
    out = []
    for p in js["planes"]:
        g = np.array(p["hkl"], dtype=float) @ reciprocal
        n = g / np.linalg.norm(g)
        if p["type"] == "B":
            out.append((-n, -p["w"] * k))
        else:
            out.append((n, p["w"] * k))
    return out


def ase_cut(unit, planes, radius):
    """ASE's crystal repeated about the origin, cut by the planes; each atom's index in `unit` too."""
    cell = unit.cell.array
    # Fractional coordinates f = x inv(cell): |f_k| <= radius |inv(cell)[:, k]|.
    inv = np.linalg.inv(cell)
    reach = [int(math.ceil(radius * np.linalg.norm(inv[:, k]))) + 2 for k in range(3)]
    big = unit.repeat([2 * r + 1 for r in reach])
    big.positions -= np.array(reach) @ cell
    basis = np.arange(len(big)) % len(unit)
    keep = np.ones(len(big), dtype=bool)
    margin = np.full(len(big), np.inf)
    for n, d in planes:
        s = big.positions @ n - d
        keep &= s <= 1e-6
        margin = np.minimum(margin, np.abs(s))
    ambiguous = int(np.sum(margin < 1e-6))
    assert ambiguous == 0, "%d atoms lie on a plane: choose other w" % ambiguous
    return big[keep], basis[keep]


def shells(unit):
    """Per atom of the periodic crystal: its first-shell cutoff (distances within 5 % of the nearest, midway to
    the next) and count, from ASE's neighbour list."""
    radius = 2.2 * min(unit.cell.lengths())
    i, d = neighbor_list("id", unit, radius)
    cut, count = [], []
    for a in range(len(unit)):
        ds = np.sort(d[i == a])
        shell = ds[ds <= 1.05 * ds[0] + 1e-9]
        nxt = ds[len(shell)]
        cut.append((shell[-1] + nxt) / 2)
        count.append(len(shell))
    return np.array(cut), np.array(count)


def cluster_cn(cluster, cutoffs):
    """Neighbours of each atom closer than its own cutoff, by ASE's neighbour list on the cluster."""
    atoms = cluster.copy()
    atoms.positions -= atoms.positions.min(axis=0) - 1.0
    atoms.cell = np.diag(atoms.positions.max(axis=0) + 1.0)
    atoms.pbc = False
    i, d = neighbor_list("id", atoms, float(cutoffs.max()))
    return np.bincount(i[d < cutoffs[i]], minlength=len(atoms))


def compare_with_ase(d, unit, tol=1e-7, miller_cell=None):
    """Our atoms (out.atoms.xyz, with cn) equal ASE's `unit` cut by the summary's planes (Miller indices of
    miller_cell, by default unit's cell): the same places and species, and every cn the first-shell count on ASE's
    own cluster."""
    js = summary(d)
    ours = ase.io.read(os.path.join(d, "out.atoms.xyz"), format="extxyz")
    # The atom files put the Wulff point at the summary's file_offset.
    ours.positions -= np.array(js["atoms"]["file_offset"])
    radius = max(np.linalg.norm(v) for v in js["vertices"]) * {"angstrom": 1.0, "nm": 10.0}[js["length_unit"]]
    miller = unit.cell.array if miller_cell is None else miller_cell
    ref, basis = ase_cut(unit, planes_of(js, np.linalg.inv(miller).T), radius)
    assert len(ours) == len(ref), "%d atoms, ASE's cut %d" % (len(ours), len(ref))
    dist, match = cKDTree(ref.positions).query(ours.positions)
    assert dist.max() < tol, "largest distance to ASE's atom %g" % dist.max()
    assert len(set(match)) == len(ours)
    assert ours.get_chemical_symbols() == [ref.get_chemical_symbols()[m] for m in match]
    cut, count = shells(unit)
    cn = cluster_cn(ref, cut[basis])
    assert np.array_equal(ours.arrays["cn"], cn[match]), "cn differs from ASE's on %d atoms" % int(
        np.sum(ours.arrays["cn"] != cn[match]))
    # Every bulk atom has its species' full shell, which is ASE's.
    if "species" in js["atoms"]:
        bulk_count = {s["symbol"]: s["bulk_count"] for s in js["atoms"]["species"]}
    else:  # a legacy kind: one species
        bulk_count = {ours.get_chemical_symbols()[0]: js["atoms"]["bulk_count"]}
    for a in range(len(unit)):
        assert bulk_count[unit[a].symbol] == count[a]
    is_bulk = ours.arrays["site"] == "bulk"
    assert np.all(ours.arrays["cn"][is_bulk] == [bulk_count[s] for s in np.array(ours.get_chemical_symbols())[is_bulk]])
    return js, ours


COBALT = [("S", 0, 0, 1, 10.0, 1), ("S", 1, 0, 0, 11.0, 1), ("S", 1, 0, 1, 10.5, 1)]


def test_hcp_cobalt_equals_ase_bulk(tmp_path):
    d = str(tmp_path)
    r = run(d, COBALT, ["--lattice", "hexagonal:2.507,4.069", "--point-group", "6/mmm", "--structure", "hcp",
                        "--element", "Co", "--export", "xyz,json"])
    assert r.returncode == 0, r.stderr
    unit = bulk("Co", "hcp", a=2.507, c=4.069)
    js, ours = compare_with_ase(d, unit, tol=1e-9)
    assert js["atoms"]["species"][0]["bulk_count"] == 12
    assert np.sum(ours.arrays["site"] == "bulk") > 100
    # The density: atoms per cell volume, ASE's (twice the simple hexagonal lattice of type_lattice 5).
    c = js["crystal"]["lattice"]
    volume = c["a"] * c["b"] * c["c"] * math.sin(math.radians(c["gamma"]))
    assert js["atoms"]["basis_atoms"] / volume == pytest.approx(len(unit) / unit.get_volume(), rel=1e-12)
    # The ideal c/a without --lattice: the cell from lattice_const.
    d2 = str(tmp_path / "ideal")
    r = run(d2, COBALT, ["--point-group", "6/mmm", "--structure", "hcp", "--element", "Co", "--export", "xyz,json"],
            a=2.507)
    assert r.returncode == 0, r.stderr
    assert "(the ideal c/a" in r.stdout
    compare_with_ase(d2, bulk("Co", "hcp", a=2.507, covera=math.sqrt(8 / 3)), tol=1e-9)


def rutile_atoms(a=4.594, c=2.959, u=0.3048):
    return crystal(["Ti", "O"], basis=[(0, 0, 0), (u, u, 0)], spacegroup=136, cellpar=[a, a, c, 90, 90, 90])


BOX = [("S", 1, 0, 0, 8.3, 0), ("S", 0, 0, 1, 7.7, -1), ("S", 1, 1, 1, 11.9, -1)]


@pytest.mark.parametrize("name,unit", [
    ("rocksalt", bulk("NaCl", "rocksalt", a=5.64, cubic=True)),
    ("rutile", rutile_atoms()),
    ("perovskite", crystal(["Sr", "Ti", "O"], basis=[(0, 0, 0), (0.5, 0.5, 0.5), (0.5, 0.5, 0)], spacegroup=221,
                           cellpar=[3.905] * 3 + [90] * 3)),
])
@pytest.mark.parametrize("form", ["vasp", "extxyz"])
def test_cell_files_from_ase(tmp_path, name, unit, form):
    d = str(tmp_path)
    cell = os.path.join(d, "cell." + form)
    ase.io.write(cell, unit, format=form)
    r = run(d, BOX, ["--cell", cell, "--export", "xyz,json"])
    assert r.returncode == 0, r.stderr
    js, ours = compare_with_ase(d, unit, tol=1e-6)
    species = sorted(set(unit.get_chemical_symbols()), key=unit.get_chemical_symbols().index)
    assert [s["symbol"] for s in js["atoms"]["species"]] == species


@pytest.mark.parametrize("spec,lattice,elements,unit", [
    ("rocksalt", "cubic:5.64", "Na,Cl", bulk("NaCl", "rocksalt", a=5.64, cubic=True)),
    ("zincblende", "cubic:5.65", "Ga,As", bulk("GaAs", "zincblende", a=5.65, cubic=True)),
    ("cscl", "cubic:4.12", "Cs,Cl", bulk("CsCl", "cesiumchloride", a=4.12)),
    ("fluorite", "cubic:5.46", "Ca,F", bulk("CaF2", "fluorite", a=5.46)),  # ASE's primitive cell
    ("rutile:u=0.3048", "tetragonal:4.594,2.959", "Ti,O", rutile_atoms()),
    ("diamond", "cubic:5.43", "Si", bulk("Si", "diamond", a=5.43, cubic=True)),
])
def test_cell_files_builtins_equal_ase(tmp_path, spec, lattice, elements, unit):
    d = str(tmp_path)
    r = run(d, BOX, ["--structure", spec, "--lattice", lattice, "--element", elements, "--export", "xyz,json"])
    assert r.returncode == 0, r.stderr
    lengths = [float(x) for x in lattice.split(":")[1].split(",")]
    compare_with_ase(d, unit, tol=1e-8, miller_cell=np.diag([lengths[0], lengths[0], lengths[-1]]))


def test_lammps_reads_the_species(tmp_path):
    lmp = shutil.which("lmp") or shutil.which("lmp_serial")
    if not lmp:
        pytest.skip("LAMMPS not installed")
    d = str(tmp_path)
    r = run(d, BOX, ["--structure", "rocksalt", "--element", "Na,Cl", "--export", "xyz,lammps"], a=5.64)
    assert r.returncode == 0, r.stderr
    xyz = ase.io.read(os.path.join(d, "out.atoms.xyz"), format="extxyz")
    script = os.path.join(d, "in.read")
    with open(script, "w") as f:
        f.write("units metal\natom_style atomic\nboundary f f f\nread_data out.atoms.lmp\n"
                "write_dump all custom atoms.dump id type mass x y z modify sort id format float %.17g\n")
    p = subprocess.run([lmp, "-in", script, "-log", "none", "-echo", "none"], cwd=d, capture_output=True, text=True)
    assert p.returncode == 0, p.stdout + p.stderr
    dump = np.loadtxt(os.path.join(d, "atoms.dump"), skiprows=9)
    types = {1: "Na", 2: "Cl"}
    assert [types[int(t)] for t in dump[:, 1]] == xyz.get_chemical_symbols()
    mass = {"Na": ase.data.atomic_masses_iupac2016[11], "Cl": ase.data.atomic_masses_iupac2016[17]}
    assert np.allclose(dump[:, 2], [mass[s] for s in xyz.get_chemical_symbols()], rtol=1e-12, atol=0)
    masses = sorted(set(dump[:, 2]))
    assert np.allclose(dump[:, 3:6], xyz.positions, rtol=0, atol=1e-12)
    # ASE's reader of the data file takes the types' masses.
    lmp_atoms = ase.io.read(os.path.join(d, "out.atoms.lmp"), format="lammps-data", style="atomic", units="metal")
    assert sorted(set(np.round(lmp_atoms.get_masses(), 6))) == sorted(set(np.round(masses, 6)))


CUBE = [("S", 1, 0, 0, 1.0, 0), ("S", 0, 0, 1, 1.0, -1)]


@pytest.mark.parametrize("structure,kind", [("fcc", 3), ("bcc", 2), ("sc", 1)])
@pytest.mark.parametrize("rounding", ["closest", "above", "below"])
def test_rounding_lone_cube_equals_ase(tmp_path, structure, kind, rounding):
    """A lone {100} cube: ASE's layers are the common scale's, so its clusters are the fillings."""
    for n in (20, 50, 100, 400, 1000, 3000):
        want = len(wulff_construction("Cu", [(1, 0, 0)], [1.0], n, structure, rounding=rounding,
                                      latticeconstant=1.0))
        for args, lattice in ((["--atoms", str(n), "--rounding", rounding], kind),
                              (["--atoms", str(n), "--rounding", rounding, "--structure", structure, "--lattice",
                                "cubic:1"], 3)):
            d = str(tmp_path / ("%d-%d-%d" % (n, len(args), lattice)))
            r = run(d, CUBE, args, lattice=lattice)
            assert r.returncode == 0, r.stderr
            assert atom_count(r.stdout) == want, (n, args)


def counts_beside(tmp_path, families, args, factor, lattice, delta=1e-7):
    """The atom counts at factor (1 - delta) and (1 + delta), every w scaled in the facet file."""
    out = []
    for s in (1 - delta, 1 + delta):
        scaled = [(f[0], f[1], f[2], f[3], f[4] * factor * s, f[5]) for f in families]
        r = run(str(tmp_path / ("beside%r" % s)), scaled, args, lattice=lattice)
        assert r.returncode == 0, r.stderr
        out.append(atom_count(r.stdout))
    return out


TRUNCATED = [("S", 1, 1, 1, 1.0, -1), ("S", 1, 0, 0, 1.1, 0), ("S", 0, 0, 1, 1.1, -1)]


@pytest.mark.parametrize("rounding", ["closest", "above", "below"])
@pytest.mark.parametrize("case", ["fcc", "hcp"])
def test_rounding_rule_on_other_shapes(tmp_path, rounding, case):
    """Elsewhere the count is the rule's among the counts the common scale reaches: the steps on either side."""
    if case == "fcc":
        families, args, lattice = TRUNCATED, [], 3
    else:
        families = COBALT
        args, lattice = ["--lattice", "hexagonal:2.507,4.069", "--point-group", "6/mmm", "--structure", "hcp",
                         "--element", "Co"], 5
    for n in (150, 1234, 5000):
        d = str(tmp_path / str(n))
        r = run(d, families, args + ["--atoms", str(n), "--rounding", rounding, "--export", "json"], lattice=lattice)
        assert r.returncode == 0, r.stderr
        js = summary(d)
        got, factor = js["size"]["count"], js["size"]["factor"]
        assert js["size"]["rounding"] == rounding and got == atom_count(r.stdout)
        below, above = counts_beside(tmp_path / str(n), families, args, factor, lattice)
        if got == n:
            continue
        if rounding == "above":
            assert got > n and below < n
        elif rounding == "below":
            assert got < n and above > n
        else:
            other = below if got > n else above
            assert (got > n) != (other > n)
            assert abs(got - n) < abs(other - n) or (abs(got - n) == abs(other - n) and got < other)


@pytest.mark.parametrize("option,target", [("--diameter", 50.0), ("--volume", 12345.0), ("--diameter", 0.02)])
@pytest.mark.parametrize("crystal_args", [[], ["--lattice", "hexagonal:2.507,4.069", "--point-group", "6/mmm"]])
def test_sizes_reached(tmp_path, option, target, crystal_args):
    d = str(tmp_path)
    families = COBALT if crystal_args else TRUNCATED
    r = run(d, families, crystal_args + [option, repr(target), "--export", "json"], fill=0)
    assert r.returncode == 0, r.stderr
    js = summary(d)
    reached = js["solid"]["volume"] if option == "--volume" else 2 * js["solid"]["effective_radius"]
    assert reached == pytest.approx(target, rel=1e-9)
    assert js["size"]["reached"] == pytest.approx(target, rel=1e-9)
    assert js["size"]["measure"] == option[2:] and js["size"]["count"] is None
    assert (" >>>>> %s " % option) in r.stdout


def test_sizes_with_the_filling_count_atoms(tmp_path):
    """A 5 nm cobalt particle: its atoms are ASE's hcp crystal cut by the sized planes."""
    d = str(tmp_path)
    r = run(d, COBALT, ["--lattice", "hexagonal:2.507,4.069", "--point-group", "6/mmm", "--structure", "hcp",
                        "--element", "Co", "--diameter", "50", "--export", "json,xyz"])
    assert r.returncode == 0, r.stderr
    js = summary(d)
    assert js["size"]["count"] == js["atoms"]["count"] == atom_count(r.stdout)
    assert 2 * js["solid"]["effective_radius"] == pytest.approx(50, rel=1e-9)
    compare_with_ase(d, bulk("Co", "hcp", a=2.507, c=4.069), tol=1e-8)


# The truncated octahedron on (0 0 1): the height over the base is w001 + G.
def supported(w001=0.9):
    return [("S", 1, 1, 1, 1.0, -1), ("S", 1, 0, 0, w001, 0), ("S", 0, 0, 1, w001, -1), ("B", 0, 0, 1, 0.0, 1)]


def test_interface_height_over_the_base(tmp_path):
    w001 = 0.9
    for g in (0.4, 0.0, -0.35):
        d = str(tmp_path / repr(g))
        r = run(d, supported(w001), ["--interface-energy", repr(g), "--export", "json"], fill=0)
        assert r.returncode == 0, r.stderr
        base = summary(d)["base"]
        assert base["height_above_base"] == pytest.approx(w001 + g, rel=1e-12, abs=1e-12)
        assert base["distance"] == g and base["interface_energy"] == g and not base["free"]
        assert base["base_area"] > 0 and base["base_width"] > 0
    d = str(tmp_path / "free")
    r = run(d, supported(w001), ["--interface-energy", repr(w001 + 0.05), "--export", "json"], fill=0)
    js = summary(d)
    assert r.returncode == 0 and js["base"]["free"] and js["base"]["base_area"] == 0
    assert js["solid"]["faces"] == 14
    r = run(str(tmp_path / "none"), supported(w001), ["--interface-energy", repr(-w001)], fill=0)
    assert r.returncode == 2 and "no particle is left" in r.stderr


def test_interface_with_a_size_and_atoms(tmp_path):
    d = str(tmp_path)
    r = run(d, supported(), ["--interface-energy", "0.2", "--atoms", "3000", "--export", "json"], lattice=3, a=0.1)
    assert r.returncode == 0, r.stderr
    js = summary(d)
    f = js["size"]["factor"]
    assert js["base"]["distance"] == pytest.approx(0.2 * f, rel=1e-12)
    assert js["base"]["height_above_base"] == pytest.approx((0.9 + 0.2) * f, rel=1e-9)


OPEN = [
    ("one direction", [("S", 1, 0, 0, 1.0, 0), ("S", 0, 0, 1, 1.0, 1)], "[0 0 -1]", False),
    ("two", [("S", 1, 0, 0, 1.0, 0)], "[0 0 1]", True),
    ("a half-space", [("S", 0, 0, 1, 1.0, 1)], "[1 0 0]", True),
    ("a slab", [("S", 0, 0, 1, 1.0, -1)], "[1 0 0]", True),
    ("a wedge", [("S", 1, 0, 0, 1.0, 1), ("S", 0, 1, 0, 1.0, 1), ("S", 0, 0, 1, 1.0, -1)], "[-1 -1 0]", False),
]


@pytest.mark.parametrize("name,families,uvw,both", OPEN)
def test_open_shapes_are_explained(tmp_path, name, families, uvw, both):
    d = str(tmp_path)
    r = run(d, families, ["--export", "json"], fill=0)
    assert r.returncode == 0, r.stderr
    # The legacy run's standard output keeps its lines (the Euler warning); the answer is a note on standard error.
    assert "Is your solid closed" in r.stdout and "leave the solid open" not in r.stdout
    sentence = next(l for l in r.stderr.splitlines() if "leave the solid open" in l)
    assert sentence.startswith("tavex: note: the planes leave the solid open along " + uvw)
    assert ("(and " in sentence) == both
    o = summary(d)["solid"]["open_direction"]
    assert "[%d %d %d]" % tuple(o["uvw"]) == uvw and o["both_ways"] == both and \
        "tavex: note: " + o["text"] == sentence
    # The direction is open: x = t [u v w] keeps every family's planes (s (hkl . uvw) <= 0), and the form closes it.
    planes = summary(d)["planes"]
    assert all(np.dot(p["hkl"], o["uvw"]) <= 0 for p in planes)
    assert ("e.g. {%d %d %d}" % tuple(o["form"])) in sentence


def test_open_shapes_closed_set_says_nothing(tmp_path):
    r = run(str(tmp_path), CUBE, ["--export", "json"], fill=0)
    assert "leave the solid open" not in r.stdout + r.stderr
    assert summary(str(tmp_path))["solid"]["open_direction"] is None


def test_energies_against_pymatgen(tmp_path):
    pymatgen = pytest.importorskip("pymatgen.analysis.wulff")
    from pymatgen.core import Lattice
    gammas = {(1, 1, 1): 1.283, (1, 0, 0): 1.627, (1, 1, 0): 1.7}
    families = [("S", 1, 1, 1, gammas[(1, 1, 1)], -1), ("S", 1, 0, 0, gammas[(1, 0, 0)], 0),
                ("S", 0, 0, 1, gammas[(1, 0, 0)], -1), ("S", 1, 1, 0, gammas[(1, 1, 0)], -1),
                ("S", 0, 1, 1, gammas[(1, 1, 0)], -1)]
    shape = pymatgen.WulffShape(Lattice.cubic(1.0), list(gammas.keys()), list(gammas.values()))
    for unit, per_a2 in (("J/m2", 1 / 16.02176634), ("eV/A2", 1.0)):
        d = str(tmp_path / unit.replace("/", "_"))
        r = run(d, families, ["--energy-unit", unit, "--diameter", "50", "--export", "json"], fill=0)
        assert r.returncode == 0, r.stderr
        js = summary(d)
        s = js["solid"]
        assert s["energy_unit"] == unit and s["surface_energy_unit"] == "eV"
        assert s["weighted_surface_energy"] == pytest.approx(shape.weighted_surface_energy, rel=1e-9)
        f = js["size"]["factor"]
        # pymatgen's total is the shape at w = gamma; the sized one has every area times f^2.
        assert s["surface_energy"] == pytest.approx(shape.total_surface_energy * f * f * per_a2, rel=1e-9)
        for fam in js["families"]:
            assert fam["energy"] == pytest.approx(gammas[tuple(sorted(map(abs, fam["hkl"]), reverse=True))], rel=1e-12)
    # In nm every area is 100 A^2 per nm^2.
    d = str(tmp_path / "nm")
    r = run(d, families, ["--energy-unit", "eV/A2", "--diameter", "5", "--length-unit", "nm", "--export", "json"],
            fill=0)
    f = summary(d)["size"]["factor"]
    assert summary(d)["solid"]["surface_energy"] == pytest.approx(shape.total_surface_energy * f * f * 100, rel=1e-9)


@pytest.mark.parametrize("structure,kind", [("sc", 1), ("bcc", 2), ("fcc", 3), ("diamond", 4)])
def test_legacy_kinds_equal_their_structures(tmp_path, structure, kind):
    """--structure on a cubic cell fills the very atoms of the legacy kind, in the same rows."""
    families = [("S", 1, 1, 1, 3.1, -1), ("S", 1, 0, 0, 3.3, 0), ("S", 0, 0, 1, 3.3, -1)]
    files = {}
    for name, args in (("kind", []), ("structure", ["--structure", structure]),
                       ("lattice", ["--structure", structure, "--lattice", "cubic:0.9"])):
        d = str(tmp_path / name)
        r = run(d, families, args, lattice=kind, a=0.9)
        assert r.returncode == 0, r.stderr
        files[name] = [open(os.path.join(d, f), "rb").read()
                       for f in ("out.atomistic-cell.cls", "out.atomistic-inside-gnuplot.xyz")]
    assert files["kind"] == files["structure"] == files["lattice"]


BAD = [
    (["--structure", "wurtzite"], 2, "unknown structure 'wurtzite'"),
    (["--structure", "rutile"], 2, "needs its cell's c"),
    (["--structure", "rutile:u=0.7", "--lattice", "tetragonal:4.6,2.95"], 2, "u must lie between"),
    (["--structure", "hcp", "--lattice", "cubic:2"], 2, "needs a hexagonal cell"),
    (["--structure", "rocksalt"], 2, "name them with --element"),
    (["--structure", "rocksalt", "--element", "Na"], 2, "--element names 1 species"),
    (["--element", "Na,Cl"], 2, "without --structure or --cell the filling has one"),
    (["--cell", "missing.vasp"], 2, "--cell missing.vasp: No such file"),
    (["--cell", "f.facets"], 2, "f.facets, line"),
    (["--cell", "x.vasp", "--lattice", "cubic:1"], 2, "--lattice cannot be given with it"),
    (["--cell", "x.vasp", "--structure", "fcc"], 2, "give one"),
    (["--atoms", "10", "--diameter", "5"], 2, "give one size"),
    (["--rounding", "above"], 2, "--rounding applies to --atoms"),
    (["--rounding", "up", "--atoms", "9"], 2, "unknown rounding 'up'"),
    (["--diameter", "-1"], 2, "needs a positive number"),
    (["--volume", "nan"], 2, "needs a positive number"),
    (["--energy-unit", "kcal"], 2, "unknown energy unit 'kcal'"),
    (["--interface-energy", "0.1"], 2, "no family is of type B"),
    (["--interface-energy", "x"], 2, "needs a finite number"),
]


@pytest.mark.parametrize("args,status,message", BAD)
def test_bad_inputs(tmp_path, args, status, message):
    d = str(tmp_path)
    r = run(d, CUBE, args)
    assert r.returncode == status, r.stdout[-500:] + r.stderr
    assert message in r.stderr, r.stderr
    assert not [f for f in os.listdir(d) if f.startswith("out.")], "a result file was written"


def test_bad_inputs_structure_needs_the_filling(tmp_path):
    r = run(str(tmp_path), CUBE, ["--structure", "fcc"], fill=0)
    assert r.returncode == 2 and "--structure needs the atomistic filling" in r.stderr


def test_legacy_compound_files_same_bytes_for_any_threads(tmp_path):
    """A compound's filling and its files (types, species) are the same bytes on 1, 2 or 15 threads and without
    the scratch files."""
    families = [("S", 1, 1, 1, 40.3, -1), ("S", 1, 0, 0, 44.1, 0), ("S", 0, 0, 1, 44.1, -1)]
    names = ("out.atomistic-cell.cls", "out.atomistic-inside-gnuplot.xyz", "out.atoms.xyz", "out.atoms.lmp")
    runs = {}
    for threads in ("1", "2", "15"):
        for extra in ([], ["--no-scratch"]):
            d = str(tmp_path / (threads + "".join(extra)))
            r = run(d, families, ["--structure", "rutile", "--lattice", "tetragonal:4.594,2.959", "--element", "Ti,O",
                                  "--threads", threads, "--export", "xyz,lammps"] + extra, a=1.0, fill=1)
            assert r.returncode == 0, r.stderr
            runs[threads + "".join(extra)] = [open(os.path.join(d, n), "rb").read() for n in names]
            if not extra:
                runs["tried" + threads] = open(os.path.join(d, "temp.all-atoms.xyz"), "rb").read()
    first = runs["1"]
    for key, files in runs.items():
        if not key.startswith("tried"):
            assert files == first, key
    assert runs["tried1"] == runs["tried2"] == runs["tried15"]
    types = {line.split()[1] for line in first[3].decode().split("Atoms  # atomic")[1].strip().splitlines()}
    assert types == {"1", "2"}


def readme_commands(name):
    """The lines of the README's shell block marked <!-- test: name -->."""
    text = open(os.path.join(SOURCE, "README.md"), encoding="utf-8").read()
    block = text.split("<!-- test: %s -->" % name, 1)[1].split("```sh\n", 1)[1].split("```", 1)[0]
    return [line for line in block.splitlines() if line.strip()]


def test_readme_recipes_of_structures_run_as_written(tmp_path):
    """The README's compound and Winterbottom recipes, run as written from a top folder whose build/tavex is the
    binary under test: what they say they give."""
    os.makedirs(tmp_path / "build")
    os.symlink(TAVEX, tmp_path / "build" / "tavex")
    for name in ("compound", "winterbottom"):
        for line in readme_commands(name):
            p = subprocess.run(line, shell=True, cwd=tmp_path, capture_output=True, text=True)
            assert p.returncode == 0, line + "\n" + p.stderr
    nacl = ase.io.read(str(tmp_path / "build/nacl/out.atoms.xyz"), format="extxyz")
    js = summary(str(tmp_path / "build/nacl"))
    assert len(nacl) == js["atoms"]["count"] == 1323
    assert set(nacl.get_chemical_symbols()) == {"Na", "Cl"}
    assert all(nacl.arrays["cn"][nacl.arrays["site"] == "bulk"] == 6)
    base = summary(str(tmp_path / "build/sp-g"))["base"]
    assert base["height_above_base"] == pytest.approx(1.627 - 0.3, rel=1e-12)


@pytest.mark.parametrize("how", ["cell", "structure"])
def test_cell_files_shape_gives_the_runs_summary(tmp_path, how):
    """`tavex shape` with --cell (or a built-in structure) writes the summary the run on the input files writes for
    the same families, cell, group and filling."""
    cell = str(tmp_path / "POSCAR")
    ase.io.write(cell, rutile_atoms(), format="vasp")
    filling = ["--cell", cell] if how == "cell" else ["--structure", "rutile", "--lattice", "tetragonal:4.594,2.959"]
    run_dir = str(tmp_path / "run")
    r = run(run_dir, [("S", 1, 0, 0, 8.0, 1), ("S", 0, 0, 1, 7.0, 1)],
            filling + ["--point-group", "4/mmm", "--element", "Ti,O", "--export", "json", "--sites"])
    assert r.returncode == 0, r.stderr
    p = subprocess.run([TAVEX, "shape", "--facet", "100=8", "--facet", "001=7", "--title", "structures", "--element",
                        "Ti,O", "--export", "json", "--sites", "-C", str(tmp_path / "shape")] + filling,
                       capture_output=True, text=True)
    assert p.returncode == 0, p.stderr
    ours, theirs = summary(str(tmp_path / "shape")), summary(run_dir)
    assert ours["atoms"]["count"] == theirs["atoms"]["count"] > 100
    assert ours["atoms"]["species"] == theirs["atoms"]["species"]
    assert ours["planes"] == theirs["planes"] and ours["solid"] == theirs["solid"]
