"""Neighbour counts by ASE: reads 'x y z' lines, writes one count per atom (neighbours closer than cutoff).

Usage: ase_neighbour_counts.py POSITIONS CUTOFF OUT
"""
import sys

import numpy as np
from ase import Atoms
from ase.neighborlist import neighbor_list

positions = np.loadtxt(sys.argv[1], ndmin=2)
cutoff = float(sys.argv[2])
# A box around the atoms (not periodic): without a cell ASE's binning is very slow.
lo = positions.min(axis=0) - cutoff
atoms = Atoms(positions=positions - lo, cell=np.diag(positions.max(axis=0) - lo + cutoff), pbc=False)
first = neighbor_list("i", atoms, cutoff)
np.savetxt(sys.argv[3], np.bincount(first, minlength=len(atoms)), fmt="%d")
