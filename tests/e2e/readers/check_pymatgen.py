"""The summary's measures against pymatgen's WulffShape on the same cubic planes and w."""
import sys

from common import check, close, done, need_module, summary

d = sys.argv[1]
js = summary(d)
wulff = need_module("pymatgen.analysis.wulff")
core = need_module("pymatgen.core")
# One pymatgen family per cubic form: the program's families that are parts of it add up.
forms = {}
for f in js["families"]:
    key = tuple(sorted(abs(i) for i in f["hkl"]))[::-1]
    form = forms.setdefault(key, {"w": f["w"], "area": 0.0})
    check(form["w"] == f["w"], "one w per form")
    form["area"] += f["area"]
shape = wulff.WulffShape(core.Lattice.cubic(1.0), list(forms), [forms[k]["w"] for k in forms])
s = js["solid"]
errs = {}
errs["volume"] = close(s["volume"], shape.volume, 1e-9, "volume")
errs["area"] = close(s["area"], shape.surface_area, 1e-9, "area")
for k, form in forms.items():
    errs["fraction" + str(k)] = close(form["area"] / s["area"], shape.area_fraction_dict[k], 1e-9, "area fraction %s" % (k,))
errs["weighted_surface_energy"] = close(s["weighted_surface_energy"], shape.weighted_surface_energy, 1e-9, "weighted surface energy")
errs["surface_energy"] = close(s["surface_energy"], shape.total_surface_energy, 1e-9, "total surface energy")
if shape.anisotropy > 1e-12:
    errs["anisotropy"] = close(s["anisotropy"], shape.anisotropy, 1e-9, "anisotropy")
else:
    check(abs(s["anisotropy"]) < 1e-12, "anisotropy 0")
errs["shape_factor"] = close(s["shape_factor"], shape.shape_factor, 1e-9, "shape factor")
errs["effective_radius"] = close(s["effective_radius"], shape.effective_radius, 1e-9, "effective radius")
check(s["vertices"] == shape.tot_corner_sites, "corners %d vs %d" % (s["vertices"], shape.tot_corner_sites))
check(s["edges"] == shape.tot_edges, "edges %d vs %d" % (s["edges"], shape.tot_edges))
print("pymatgen: corners %d, edges %d, largest relative difference %.2g (%s)" % (
    shape.tot_corner_sites, shape.tot_edges, max(errs.values()), max(errs, key=errs.get)))
done()
