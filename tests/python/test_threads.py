"""Eight Python threads over 2,000 particles give the results one thread gives (the engine runs without the GIL;
how much faster is a benchmark row, bench/python_bench.py)."""
import random
import pickle
from concurrent.futures import ProcessPoolExecutor, ThreadPoolExecutor

import numpy as np

from conftest import tavex

FORMS = [(1, 0, 0), (1, 1, 0), (1, 1, 1), (2, 1, 0), (2, 1, 1), (3, 1, 1), (2, 2, 1), (3, 2, 1)]


def particles(n, seed=2000):
    rng = random.Random(seed)
    out = []
    for _ in range(n):
        forms = [(1, 1, 1)] + rng.sample(FORMS[:2] + FORMS[3:], rng.randint(1, 4))
        out.append({f: rng.uniform(1.0, 1.5) for f in forms})
    return out


def result(energies):
    p = tavex.Particle(energies, lattice="cubic:4.08")
    return p.summary(), p.vertices.copy(), p.area_fraction_dict


def test_eight_threads_equal_one():
    sets = particles(2000)
    serial = [result(e) for e in sets]
    with ThreadPoolExecutor(max_workers=8) as pool:
        threaded = list(pool.map(result, sets))
    assert len(threaded) == len(serial)
    for (s1, v1, f1), (s2, v2, f2) in zip(serial, threaded):
        assert s1 == s2 and f1 == f2 and np.array_equal(v1, v2)
    # Different sets gave different shapes: the comparison is not of one result.
    assert len({s["solid"]["volume"] for s, _, _ in serial}) > 1000


def test_atoms_and_files_from_threads(tmp_path):
    p = tavex.Particle({(1, 1, 1): 1.283, (1, 0, 0): 1.627}, lattice="cubic:4.08")

    def fill(n):
        a = p.atoms(structure="fcc", natoms=n, element="Au")
        p.write(tmp_path / f"{n}.xyz", atoms=a)
        return a.positions, (tmp_path / f"{n}.xyz").read_bytes()

    sizes = list(range(200, 2200, 100))
    serial = [fill(n) for n in sizes]
    with ThreadPoolExecutor(max_workers=8) as pool:
        threaded = list(pool.map(fill, sizes))
    for (a1, f1), (a2, f2) in zip(serial, threaded):
        assert np.array_equal(a1, a2) and f1 == f2


def particle(energies):
    return tavex.Particle(energies, lattice="cubic:4.08").scaled(diameter=30.0)


def test_particles_cross_processes():
    """A Particle pickles by its inputs: one made in a worker process is the one made here."""
    sets = particles(40, seed=7)
    with ProcessPoolExecutor(max_workers=4) as pool:
        made = list(pool.map(particle, sets))
    for e, p in zip(sets, made):
        here = particle(e)
        assert p.summary() == here.summary() and p.factor == here.factor
    q = pickle.loads(pickle.dumps(made[0]))
    assert q.summary() == made[0].summary() and np.array_equal(q.vertices, made[0].vertices)
