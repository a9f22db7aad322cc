"""A run with --lattice and --point-group against pymatgen's WulffShape on the same cell, Miller indices and w.
With a second argument (the run's factor_modulus in mode 1) every family's w must be factor * d_hkl."""
import sys

import numpy as np
from common import check, close, done, need_module, summary

d = sys.argv[1]
tol = 1e-6
js = summary(d)
wulff = need_module("pymatgen.analysis.wulff")
core = need_module("pymatgen.core")
cell = js["crystal"]["lattice"]
lat = core.Lattice.from_parameters(cell["a"], cell["b"], cell["c"], cell["alpha"], cell["beta"], cell["gamma"],
                                   vesta=True)
forms = [tuple(f["hkl"]) for f in js["families"]]
if len(sys.argv) > 2:
    for f, hkl in zip(js["families"], forms):
        close(f["w"], float(sys.argv[2]) * lat.d_hkl(hkl), 1e-12, "mode 1 w of %s" % (hkl,))
shape = wulff.WulffShape(lat, forms, [f["w"] for f in js["families"]])
s = js["solid"]
errs = {}
errs["volume"] = close(s["volume"], shape.volume, tol, "volume")
errs["area"] = close(s["area"], shape.surface_area, tol, "area")
for f, hkl in zip(js["families"], forms):
    if shape.area_fraction_dict[hkl] > 0:
        errs["fraction" + str(hkl)] = close(f["area_fraction"], shape.area_fraction_dict[hkl], tol,
                                            "area fraction %s" % (hkl,))
    else:
        check(f["area_fraction"] < tol, "area fraction %s: %r vs 0" % (hkl, f["area_fraction"]))
check(s["vertices"] == shape.tot_corner_sites, "corners %d vs %d" % (s["vertices"], shape.tot_corner_sites))
check(s["edges"] == shape.tot_edges, "edges %d vs %d" % (s["edges"], shape.tot_edges))
# Every plane: the Cartesian normal is the reciprocal vector of its Miller indices (outward: -G for a base).
recip = lat.reciprocal_lattice_crystallographic
for p in js["planes"]:
    g = recip.get_cartesian_coords(p["hkl"])
    g = g / np.linalg.norm(g) * (-1 if p["type"] == "B" else 1)
    check(np.allclose(p["normal"], g, rtol=0, atol=1e-12), "plane %d normal %s vs %s" % (p["index"], p["normal"], g))
# The planes of a family are the form's images that pymatgen expands it into, as a set.
for k, f in enumerate(js["families"]):
    ours = sorted(tuple(p["hkl"]) for p in js["planes"] if p["family"] == k + 1)
    theirs = sorted(set(tuple(int(round(x)) for x in op.operate(f["hkl"]))
                        for op in lat.get_recp_symmetry_operation()))
    check(ours == theirs, "family %s: planes %s vs pymatgen's %s" % (f["label"], ours, theirs))
print("pymatgen: volume %r, area %r, corners %d, edges %d, fractions %s; largest relative difference %.2g (%s)" % (
    shape.volume, shape.surface_area, shape.tot_corner_sites, shape.tot_edges,
    {f["label"]: shape.area_fraction_dict[h] for f, h in zip(js["families"], forms)}, max(errs.values()),
    max(errs, key=errs.get)))
done()
