"""out.atoms.xyz with cn and site read by ASE: every cn equals ASE's neighbour list at the cutoff, and the site
counts, cn histogram and interface of out.summary.json agree with the atoms' own labels and heights.

Usage: check_sites.py DIR CUTOFF_ANGSTROM"""
import sys

from common import check, done, need_module, summary

d, cutoff = sys.argv[1], float(sys.argv[2])
ase_io = need_module("ase.io")
neighborlist = need_module("ase.neighborlist")
np = need_module("numpy")

atoms = ase_io.read(d + "/out.atoms.xyz", format="extxyz")
cn = atoms.arrays["cn"]
site = atoms.arrays["site"]
first = neighborlist.neighbor_list("i", atoms, cutoff)
ase_cn = np.bincount(first, minlength=len(atoms))
bad = np.nonzero(ase_cn != cn)[0]
check(len(bad) == 0, "%d atoms whose cn differs from ASE's, first %s" % (len(bad), bad[:5]))

a = summary(d)["atoms"]
check(a["count"] == len(atoms), "count %d vs %d atoms" % (a["count"], len(atoms)))
labels = {k: int(np.sum(site == k)) for k in ("bulk", "facet", "edge", "corner", "other")}
check(a["sites"] == labels, "sites %s vs labels %s" % (a["sites"], labels))
hist = np.bincount(cn, minlength=len(a["cn_histogram"])).tolist()
check(a["cn_histogram"] == hist, "cn histogram %s vs %s" % (a["cn_histogram"], hist))
check(a["surface"] == len(atoms) - labels["bulk"], "surface")
check(abs(a["dispersion"] - a["surface"] / len(atoms)) < 1e-15, "dispersion")
if "interface" in a:
    z = atoms.positions[:, 2]
    lowest = int(np.sum(z < z.min() + 1e-6))
    check(a["interface"] == lowest, "interface %d vs %d atoms in the lowest layer" % (a["interface"], lowest))
print("sites: %d atoms, %s, cn %s" % (len(atoms), labels, a["cn_histogram"]))
done()
