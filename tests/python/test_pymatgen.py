"""Every measure with pymatgen's name equals pymatgen's WulffShape for the same cell, forms and energies (to 1e-9
relative): the gold particle, hcp cobalt and rutile (the crystal tests' cells), and 50 random cubic sets."""
import math
import random

import pytest
from pymatgen.analysis.wulff import WulffShape
from pymatgen.core.lattice import Lattice

from conftest import COBALT, GOLD, RUTILE, tavex

REL = 1e-9
SCALARS = ["surface_area", "volume", "weighted_surface_energy", "anisotropy", "shape_factor", "effective_radius",
           "total_surface_energy"]
COUNTS = ["tot_edges", "tot_corner_sites"]
DICTS = ["area_fraction_dict", "miller_area_dict", "miller_energy_dict"]


def pymatgen_lattice(spec):
    kind, values = spec.split(":")
    v = [float(x) for x in values.split(",")]
    return {"cubic": Lattice.cubic, "hexagonal": Lattice.hexagonal, "tetragonal": Lattice.tetragonal}[kind](*v)


def assert_same(p, w, scale):
    """scale: a size of the shape's areas, for the forms that carry none (0 in both)."""
    for name in SCALARS:
        assert getattr(p, name) == pytest.approx(getattr(w, name), rel=REL), name
    for name in COUNTS:
        assert getattr(p, name) == getattr(w, name), name
    for name in DICTS:
        ours, theirs = getattr(p, name), getattr(w, name)
        assert list(ours) == list(theirs), name
        for key in theirs:
            assert ours[key] == pytest.approx(theirs[key], rel=REL, abs=REL * scale), (name, key)
    assert p.facet_fractions == p.area_fraction_dict


@pytest.mark.parametrize("case", ["gold", "cobalt", "rutile"])
def test_named_crystals(case):
    kwargs = {"gold": dict(energies=GOLD, lattice="cubic:4.08"), "cobalt": COBALT, "rutile": RUTILE}[case]
    p = tavex.Particle(**kwargs)
    forms = list(kwargs["energies"])
    w = WulffShape(pymatgen_lattice(kwargs["lattice"]), forms, [kwargs["energies"][f] for f in forms])
    assert_same(p, w, 1.0)
    # Every form given carries a facet here: the comparison is not one of zeros.
    assert all(v > 0.01 for v in p.area_fraction_dict.values())


def random_sets(n, seed=26):
    rng = random.Random(seed)
    # The forms with indices up to 3, each direction once.
    pool = [(h, k, l) for h in range(1, 4) for k in range(h + 1) for l in range(k + 1) if math.gcd(h, k, l) == 1]
    sets = []
    for _ in range(n):
        forms = rng.sample(pool, rng.randint(2, 6))
        # {100} or {111} in every set, so that the planes bound a solid
        if (1, 0, 0) not in forms and (1, 1, 1) not in forms:
            forms.append(rng.choice([(1, 0, 0), (1, 1, 1)]))
        sets.append({f: rng.uniform(0.8, 1.6) for f in forms})
    return sets


@pytest.mark.parametrize("energies", random_sets(50), ids=lambda e: "-".join("".join(map(str, f)) for f in e))
def test_random_cubic_sets(energies):
    p = tavex.Particle(energies, lattice="cubic:3.5")
    w = WulffShape(Lattice.cubic(3.5), list(energies), list(energies.values()))
    assert_same(p, w, p.surface_area)
