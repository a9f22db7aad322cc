"""out.summary.json: a strict JSON parser, the title, the counts and measures against the geometry."""
import json
import math
import os
import sys

from common import check, close, done

d, title_hex = sys.argv[1], sys.argv[2]
raw = open(os.path.join(d, "out.summary.json"), "rb").read()
js = json.loads(raw.decode("utf-8"), parse_constant=lambda c: check(False, "non-standard " + c))
check(js["title"] == bytes.fromhex(title_hex).decode("utf-8"), "title %r" % js["title"])
s = js["solid"]
facets = [p for p in js["planes"] if p["vertices"]]
check(s["faces"] == len(facets) and s["vertices"] == len(js["vertices"]) and s["edges"] == len(js["edges"]), "counts")
check(s["closed"] and s["vertices"] - s["edges"] + s["faces"] == 2, "closed, Euler")
V = js["vertices"]
# Volume again, from tetrahedra on the polygons and the first vertex: independent of the program's sum.
o = V[0]
def sub(a, b): return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]
def cross(a, b): return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]
def dot(a, b): return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]
vol = 0.0
area = 0.0
for p in facets:
    q = [V[i] for i in p["vertices"]]
    pa = 0.0
    for k in range(1, len(q) - 1):
        n = cross(sub(q[k], q[0]), sub(q[k + 1], q[0]))
        vol += dot(sub(q[0], o), n) / 6.0
        pa += dot(n, p["normal"]) / 2.0
    close(pa, p["area"], 1e-12, "plane %d area" % p["index"])
    area += pa
close(vol, s["volume"], 1e-12, "volume")
close(area, s["area"], 1e-12, "area")
edges = {tuple(sorted((p["vertices"][k], p["vertices"][(k + 1) % len(p["vertices"])]))) for p in facets
         for k in range(len(p["vertices"]))}
check(edges == {tuple(e) for e in js["edges"]}, "edges are the polygon sides")
close(s["shape_factor"], s["area"] / s["volume"] ** (2 / 3), 1e-12, "shape factor")
close(s["effective_radius"], (3 * s["volume"] / (4 * math.pi)) ** (1 / 3), 1e-12, "effective radius")
close(sum(f["area_fraction"] for f in js["families"]), 1.0, 1e-12, "area fractions sum to 1")
# Each family from its planes; a family without a facet on the solid has zero measures and no polygon.
for f in js["families"]:
    mine = [p for p in js["planes"] if p["family"] == f["index"]]
    on = [p for p in mine if p["vertices"]]
    check(f["planes"] == len(mine) and f["planes_on_solid"] == len(on), "family %d plane counts" % f["index"])
    close(f["area"], sum(p["area"] for p in mine), 1e-12, "family %d area" % f["index"])
    close(f["area_fraction"], f["area"] / s["area"], 1e-12, "family %d area fraction" % f["index"])
    close(f["beta"], sum(p["beta"] for p in mine), 1e-12, "family %d beta" % f["index"])
    for p in mine:
        if not p["vertices"]:
            check(p["area"] == 0 and p["beta"] == 0 and p["barycenter"] is None, "plane %d without facet" % p["index"])
# Each family's crystal form, read independently: without a cell, its indices up to sign, order and a common
# factor; a base is a plane of its own. One colour per form, a different one for each form.
colour_of = {}
for f in js["families"]:
    if f["type"] == "B":
        key = ("B", f["index"])
        check(f["form"] == "(%d %d %d)" % tuple(f["hkl"]), "base family %d form %s" % (f["index"], f["form"]))
    else:
        key = f["form"]
        if js["crystal"] is None:
            a = sorted((abs(x) for x in f["hkl"]), reverse=True)
            g = math.gcd(*a)
            check(f["form"] == "{%d %d %d}" % tuple(x // g for x in a), "family %d form %s" % (f["index"], f["form"]))
    check(colour_of.setdefault(key, f["colour"]) == f["colour"], "family %d: one colour for %s" % (f["index"], key))
check(len(set(colour_of.values())) == len(colour_of), "a colour per form %s" % colour_of)
print("json: %d faces, %d edges, %d vertices, volume %r, area %r" % (s["faces"], s["edges"], s["vertices"],
                                                                      s["volume"], s["area"]))
done()
