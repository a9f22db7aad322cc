"""Crystal structures, cell files, interface energies and energy units through the module: the atoms against ASE's
own crystals cut by the particle's planes, the base against the closed form of its height."""
import math

import numpy as np
import pytest

from conftest import COBALT, tavex

ase = pytest.importorskip("ase")
import ase.io  # noqa: E402
from ase.build import bulk  # noqa: E402
from ase.spacegroup import crystal  # noqa: E402
from scipy.spatial import cKDTree  # noqa: E402


def ase_cut(unit, particle):
    """ASE's crystal `unit` repeated about the origin, cut by every facet plane of the particle (n . x <= w)."""
    cell = unit.cell.array
    radius = float(np.linalg.norm(particle.vertices, axis=1).max())
    inv = np.linalg.inv(cell)
    reach = [int(math.ceil(radius * np.linalg.norm(inv[:, k]))) + 2 for k in range(3)]
    big = unit.repeat([2 * r + 1 for r in reach])
    big.positions -= np.array(reach) @ cell
    s = np.stack([big.positions @ np.array(f["normal"]) - f["w"] for f in particle.facets])
    assert np.abs(s).min() > 1e-6, "an atom lies on a plane: choose other values"
    return big[(s <= 0).all(axis=0)]


def rutile_poscar(path):
    unit = crystal(["Ti", "O"], basis=[(0, 0, 0), (0.3, 0.3, 0)], spacegroup=136, cellpar=[4.6, 4.6, 2.95, 90, 90, 90])
    ase.io.write(path, unit, format="vasp", direct=True)
    return unit


# (name, the particle, atoms()'s arguments, ASE's crystal)
CASES = [
    ("hcp", lambda _: tavex.Particle({k: 12 * v for k, v in COBALT["energies"].items()}, lattice=COBALT["lattice"]),
     dict(structure="hcp", element="Co"), lambda _: bulk("Co", "hcp", a=2.507, c=4.069)),
    ("rocksalt", lambda _: tavex.Particle({(1, 0, 0): 12.1, (1, 1, 1): 13.3}),
     dict(structure="rocksalt", a=5.64, element=["Na", "Cl"]), lambda _: bulk("NaCl", "rocksalt", a=5.64, cubic=True)),
    ("rutile cell", lambda d: tavex.Particle({(1, 1, 0): 10.1, (0, 0, 1): 13.2, (1, 0, 1): 11.7}, cell=d / "POSCAR"),
     dict(element="Ti,O"), lambda d: rutile_poscar(d / "POSCAR")),
]


@pytest.mark.parametrize("case", CASES, ids=[c[0] for c in CASES])
def test_atoms_equal_ase_cut_by_the_planes(tmp_path, case):
    name, particle, kwargs, unit = case
    ref_unit = unit(tmp_path)  # written first: the cell case reads it
    p = particle(tmp_path)
    atoms = p.atoms(**kwargs)
    ref = ase_cut(ref_unit, p)
    assert len(atoms) == len(ref) > 100, (len(atoms), len(ref))
    dist, match = cKDTree(ref.positions).query(atoms.positions)
    assert dist.max() < 1e-7 and len(set(match)) == len(atoms)
    assert atoms.get_chemical_symbols() == [ref.get_chemical_symbols()[i] for i in match]
    species = sorted(set(ref_unit.get_chemical_symbols()))
    assert sorted(set(atoms.get_chemical_symbols())) == species
    assert atoms.info["count"] == len(atoms)
    if name == "hcp":
        # every bulk atom has its 12 neighbours; the density is ASE's crystal's
        assert set(atoms.arrays["cn"][atoms.arrays["site"] == "bulk"]) == {12}
        assert len(atoms) / p.volume == pytest.approx(len(ref_unit) / ref_unit.get_volume(), rel=0.15)
    # the atom formats carry each atom's species
    p.write(tmp_path / "atoms.xyz", atoms=atoms)
    back = ase.io.read(tmp_path / "atoms.xyz")
    assert back.get_chemical_symbols() == atoms.get_chemical_symbols()


def test_atom_count_on_a_structure_and_a_cell(tmp_path):
    rutile_poscar(tmp_path / "POSCAR")
    for p, kwargs in ((tavex.Particle(COBALT["energies"], lattice=COBALT["lattice"]), dict(structure="hcp")),
                      (tavex.Particle({(1, 1, 0): 1.0, (0, 0, 1): 1.3}, cell=tmp_path / "POSCAR"), {})):
        for rounding, ok in (("above", lambda n: n >= 400), ("below", lambda n: n <= 400)):
            atoms = p.atoms(natoms=400, rounding=rounding, **kwargs)
            assert ok(len(atoms)) and atoms.info["target"] == 400, (rounding, len(atoms))
            # the scaled particle at that factor holds the same atoms
            q = p.scaled(natoms=400, rounding=rounding, **kwargs)
            assert len(q.atoms(**kwargs)) == len(atoms)


@pytest.mark.parametrize("g", [-0.5, 0.0, 0.4])
def test_interface_energy_places_the_base(g):
    """The truncated octahedron on (0 0 1): the base at distance G, the height over it w001 + G."""
    p = tavex.Particle({(1, 1, 1): 1.0, (1, 0, 0): 1.15}, base=((0, 0, 1), 0.3), interface_energy=g)
    assert p.base["distance"] == pytest.approx(g, abs=1e-12)
    assert p.base["height_above_base"] == pytest.approx(1.15 + g, rel=1e-12)
    assert p.base["interface_energy"] == g
    # a size scales the base with the rest
    q = p.scaled(diameter=40.0)
    assert q.base["height_above_base"] == pytest.approx(q.factor * (1.15 + g), rel=1e-12)


def test_energy_unit():
    gamma = {(1, 1, 1): 1.283, (1, 0, 0): 1.627}
    p = tavex.Particle(gamma, energy_unit="J/m2").scaled(diameter=50.0)
    s = p.summary()
    # the families keep their energies however the particle is sized; the total is in eV
    assert [f["energy"] for f in s["families"]] == list(gamma.values())
    total = sum(gamma[k] * a for k, a in p.miller_area_dict.items()) / 16.02176634
    assert p.surface_energy_ev == pytest.approx(total, rel=1e-12)
    assert tavex.Particle(gamma).surface_energy_ev is None


def test_pickle_keeps_the_cell_and_the_energies(tmp_path):
    import pickle

    rutile_poscar(tmp_path / "POSCAR")
    p = tavex.Particle({(1, 1, 0): 1.0, (0, 0, 1): 1.3}, base=((0, 0, 1), 0.0), cell=tmp_path / "POSCAR",
                       interface_energy=-0.2, energy_unit="eV/A2").scaled(volume=500.0)
    (tmp_path / "POSCAR").unlink()  # the pickle holds the cell's text, not its name
    q = pickle.loads(pickle.dumps(p))
    assert q.summary() == p.summary() and q.factor == p.factor
    assert q.atoms().get_chemical_symbols() == p.atoms().get_chemical_symbols()
