"""atoms(natoms=..., rounding=...) against an independent filling and against ASE's wulff_construction.

The oracle here: every point x of the fcc lattice enters the solid at the scale f_x = max_j n_j.x / w_j (n_j the
unit normals of the expanded planes, w_j their values), so the fillings at one common scale are the sets
{x : f_x <= f} and the counts they reach are the cumulative counts over the sorted f_x. The module must pick
among those counts by the rounding rule and fill exactly that set. ASE rounds the layers of each form separately:
its cluster is compared where it is such a filling, and the cases where it is not are checked to be none."""
import itertools

import numpy as np
import pytest
from ase.cluster import wulff_construction

from conftest import tavex

A = 4.08
SIZES = (300, 1500, 5000)
ROUNDINGS = ("closest", "above", "below")
# Gold's {111} and {100} energies (Vitos et al.), and a {110} low enough for its facets to show.
GOLD3 = {(1, 1, 1): 1.283, (1, 0, 0): 1.627, (1, 1, 0): 1.5}
CUBE = {(1, 0, 0): 1.0}


def cubic_images(form):
    out = set()
    for perm in itertools.permutations(form):
        for signs in itertools.product((1, -1), repeat=3):
            out.add(tuple(s * i for s, i in zip(signs, perm)))
    return sorted(out)


class Fillings:
    """The fcc fillings of the shape of `energies` (cubic cell of edge A) at every common scale, by brute force,
    on the lattice points within `radius`: complete up to the scale whose shape, of circumradius f circumradius,
    fits inside."""

    def __init__(self, energies, radius, circumradius):
        normals, ws = [], []
        for form, w in energies.items():
            for n in cubic_images(form):
                normals.append(np.array(n, float) / np.linalg.norm(n))
                ws.append(w)
        self.normals, self.w = np.array(normals), np.array(ws)
        m = int(radius / A) + 2
        r = np.arange(-m, m + 1)
        cells = np.array(np.meshgrid(r, r, r, indexing="ij")).reshape(3, -1).T * A
        basis = np.array([[0, 0, 0], [0, 0.5, 0.5], [0.5, 0, 0.5], [0.5, 0.5, 0]]) * A
        self.points = (cells[:, None, :] + basis[None, :, :]).reshape(-1, 3)
        self.f = self.entry(self.points)
        order = np.argsort(self.f, kind="stable")
        self.points, self.f = self.points[order], self.f[order]
        # Points entering at the same scale (up to rounding) enter together: the counts are the group ends.
        tied = np.diff(self.f) <= 1e-9 * self.f[1:]
        self.counts = np.flatnonzero(~tied) + 1
        self.counts = np.append(self.counts, len(self.f))
        # Beyond the radius the lattice points are missing: keep counts whose scale fits it.
        inside = self.f[self.counts - 1] * circumradius < radius
        self.counts = self.counts[inside]

    def entry(self, x):
        return np.max((x @ self.normals.T) / self.w, axis=1)

    def pick(self, n, rounding):
        c = self.counts
        if rounding == "above":
            return int(c[c >= n].min())
        if rounding == "below":
            return int(c[c <= n].max())
        below, above = c[c <= n].max(initial=0), c[c >= n].min()
        return int(above if above - n < n - below else below)

    def filling(self, count):
        return self.points[:count]

    def filling_of(self, positions):
        """The smallest filling holding `positions`, and whether it is they."""
        f = self.entry(positions).max()
        count = int(np.searchsorted(self.f, f * (1 + 1e-9), side="right"))
        return count, count == len(positions)


def centred(positions):
    """About the centre of their box (as ASE centres its clusters)."""
    p = np.asarray(positions)
    return p - (p.max(axis=0) + p.min(axis=0)) / 2


def keys(positions):
    """Lattice positions as integers in units of A/2, about their box's centre."""
    centred_ = centred(positions)
    k = np.round(centred_ / (A / 2))
    assert np.abs(centred_ - k * A / 2).max() < 1e-9
    return set(map(tuple, k.astype(int)))


@pytest.mark.parametrize("energies", [GOLD3, CUBE], ids=["gold-111-100-110", "cube-100"])
def test_atoms_against_the_fillings_and_ase(energies):
    p = tavex.Particle(energies, lattice=f"cubic:{A}")
    circumradius = np.linalg.norm(p.vertices, axis=1).max()
    radius = 1.2 * np.linalg.norm(p.scaled(natoms=3 * max(SIZES), structure="fcc").vertices, axis=1).max()
    oracle = Fillings(energies, radius, circumradius)
    assert oracle.counts[-1] > 2 * max(SIZES)
    same_as_ase, not_fillings, other_pick = [], [], []
    for n, rounding in itertools.product(SIZES, ROUNDINGS):
        ours = p.atoms(structure="fcc", natoms=n, rounding=rounding, element="Au")
        expected = oracle.pick(n, rounding)
        assert len(ours) == expected, (n, rounding)
        assert keys(ours.positions) == keys(oracle.filling(expected)), (n, rounding)
        assert ours.info["count"] == expected and ours.info["target"] == n
        theirs = wulff_construction("Au", list(energies), list(energies.values()), n, "fcc", rounding=rounding,
                                    latticeconstant=A)
        count, is_filling = oracle.filling_of(centred(theirs.positions))
        if not is_filling:
            # Its rounded layers meet no one scale: the smallest filling that holds it has more atoms.
            not_fillings.append((n, rounding, len(theirs)))
            assert count > len(theirs)
        elif len(theirs) != expected:
            # A filling, but ASE's candidates skipped the one the rule picks (its layers are rounded per form).
            other_pick.append((n, rounding, len(theirs)))
            assert len(theirs) in set(oracle.counts)
        else:
            mine, ase_c = centred(ours.positions), centred(theirs.positions)
            assert np.abs(mine[np.lexsort(mine.T)] - ase_c[np.lexsort(ase_c.T)]).max() < 1e-9
            same_as_ase.append((n, rounding))
    if energies is CUBE:
        # A lone {100} cube: ASE's layers are one scale, every cluster is the rule's filling.
        assert len(same_as_ase) == 9, (not_fillings, other_pick)
    else:
        assert same_as_ase, (not_fillings, other_pick)
    print(f"equal to ASE: {same_as_ase}; ASE not a filling: {not_fillings}; ASE another filling: {other_pick}")


def test_atoms_info_and_sites():
    p = tavex.Particle({(1, 0, 0): 1.0}, lattice=f"cubic:{A}")
    # The cube |x_i| <= 2 A of fcc: 9 layers of points with an even index sum.
    a = p.scaled(volume=(4 * A) ** 3).atoms(structure="fcc", element="Cu")
    assert len(a) == 365 and a.get_chemical_symbols() == ["Cu"] * 365
    sites = {name: int(np.sum(a.arrays["site"] == name)) for name in ("bulk", "facet", "edge", "corner", "other")}
    # Points (i, j, k) A/2 with |i|, |j|, |k| <= 4 and i + j + k even: 8 corners, 3 inside each of the 12 edges,
    # 25 inside each of the 6 faces, the rest bulk.
    assert sites == {"bulk": 365 - 8 - 36 - 150, "facet": 150, "edge": 36, "corner": 8, "other": 0}
    assert a.info["dispersion"] == pytest.approx(a.info["surface"] / len(a))
    assert set(np.unique(a.arrays["cn"])) <= set(range(13)) and int(np.sum(a.arrays["cn"] == 12)) == sites["bulk"]
