"""out.atoms.xyz and out.atoms.lmp through ASE (and LAMMPS read_data when installed): the atoms of the run's
cell file out.atomistic-cell.cls (10 decimals, in the input's unit), in its order, in the export unit."""
import os
import subprocess
import sys
import tempfile

from common import check, close, done, need_module, summary

d, element = sys.argv[1], sys.argv[2]
js = summary(d)
ase_io = need_module("ase.io")
ase_data = need_module("ase.data")
np = need_module("numpy")
in_angstrom = {"angstrom": 1.0, "nm": 10.0, "bohr": 0.529177210903}
# The cell file is in the input's unit, the exports in the export unit.
angstrom = in_angstrom[js["input_length_unit"]] / in_angstrom[js["length_unit"]]
# The cell file: count, title, box, format line, then "x y z type" per atom.
want = np.loadtxt(os.path.join(d, "out.atomistic-cell.cls"), skiprows=4, usecols=(0, 1, 2), ndmin=2) * angstrom
# The cell file's rounding (5e-11 units) and the change of unit, not more.
tol = 1e-9 * max(1.0, angstrom)
check(js["atoms"]["count"] == len(want), "json count")

xyz = ase_io.read(os.path.join(d, "out.atoms.xyz"), format="extxyz")
check(len(xyz) == len(want), "extxyz count %d" % len(xyz))
# The atom files shift the positions into a box from the origin, by the offset the summary states.
offset = np.array(js["atoms"]["file_offset"], dtype=float)
check(np.array_equal(xyz.info["offset"], offset), "extxyz offset %s" % xyz.info.get("offset"))
want = want + offset
check(np.allclose(xyz.get_positions(), want, rtol=0, atol=tol), "extxyz positions")
check(set(xyz.get_chemical_symbols()) == {element}, "extxyz species")
check(not xyz.pbc.any(), "pbc F F F")
# No cell, or one from the origin that holds every atom: readers see the atoms inside it as they are.
scaled = xyz.cell.scaled_positions(xyz.positions)
check(bool(np.all(scaled > 0)) and bool(np.all(scaled < 1)), "the box holds the atoms")

style = {"angstrom": "metal", "nm": "nano", "bohr": "electron"}[js["length_unit"]]
lmp = ase_io.read(os.path.join(d, "out.atoms.lmp"), format="lammps-data", style="atomic", units=style)
# ASE gives lengths in angstrom.
lmp.positions = lmp.positions / in_angstrom[js["length_unit"]]
check(len(lmp) == len(want), "lammps-data count")
check(np.allclose(lmp.get_positions(), want, rtol=0, atol=tol), "lammps-data positions")
# Both files hold the same doubles: the shortest form of each.
if style == "metal":
    check(np.array_equal(lmp.get_positions(), xyz.get_positions()), "lammps-data and extxyz positions equal")
mass = ase_data.atomic_masses_iupac2016[ase_data.atomic_numbers[element]] if element != "X" else 1.0
# ASE converts g/mol to its mass unit through Avogadro's number: equal to a few parts in 1e9.
check(np.allclose(lmp.get_masses(), mass, rtol=1e-8, atol=0), "mass %r, ase %r" % (mass, lmp.get_masses()[0]))

lammps = None
for name in ("lmp", "lmp_serial", "lammps"):
    import shutil
    lammps = lammps or shutil.which(name)
if lammps:
    with tempfile.TemporaryDirectory() as t:
        script = os.path.join(t, "in.read")
        dump = os.path.join(t, "atoms.dump")
        with open(script, "w") as f:
            f.write("units " + style + "\natom_style atomic\nboundary f f f\nread_data %s\n"
                    "write_dump all custom %s id x y z modify sort id format float %%.17g\n"
                    % (os.path.join(os.path.abspath(d), "out.atoms.lmp"), dump))
        p = subprocess.run([lammps, "-in", script, "-log", "none", "-echo", "none"], cwd=t, capture_output=True, text=True)
        check(p.returncode == 0, "lammps read_data exit %d: %s" % (p.returncode, (p.stdout + p.stderr)[-400:]))
        if p.returncode == 0:
            got = np.loadtxt(dump, skiprows=9, ndmin=2)
            check(len(got) == len(want), "lammps atoms %d" % len(got))
            check(np.allclose(got[:, 1:4], want, rtol=0, atol=tol), "lammps positions")
            print("lammps read_data: %d atoms" % len(got))
else:
    print("lammps: not installed, read_data not tried")
print("ase: extxyz %d atoms (%s), lammps-data %d atoms" % (len(xyz), element, len(lmp)))
done()
