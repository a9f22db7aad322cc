"""out.solid.obj through meshio and assimp: vertex and face counts; each family's material in the colour the
summary gives its form, one colour per form."""
import os
import re
import subprocess
import sys

from common import check, done, need_module, need_tool, summary

d = sys.argv[1]
js = summary(d)
V, F = js["solid"]["vertices"], js["solid"]["faces"]
meshio = need_module("meshio")
assimp = need_tool("assimp")

m = meshio.read(os.path.join(d, "out.solid.obj"))
faces = sum(len(c.data) for c in m.cells)
check(len(m.points) == V, "meshio vertices %d == %d" % (len(m.points), V))
check(faces == F, "meshio faces %d == %d" % (faces, F))
# Each polygon's vertices as the JSON lists them, in the same order.
polys = [list(c) for block in m.cells for c in block.data]
expected = sorted(p["vertices"] for p in js["planes"] if p["vertices"])
check(sorted(polys) == expected, "meshio polygons are the facets' vertex lists")

# Raw import: assimp triangulates and joins vertices otherwise.
out = subprocess.run([assimp, "info", "out.solid.obj", "-r"], cwd=d, capture_output=True, text=True).stdout
def count(name):
    g = re.search(name + r":\s*(\d+)", out)
    check(g is not None, "assimp prints " + name)
    return int(g.group(1)) if g else -1
# assimp unshares the vertices: every face corner is a vertex of its own.
corners = sum(len(p["vertices"]) for p in js["planes"])
check(count("Faces") == F, "assimp faces %d == %d" % (count("Faces"), F))
check(count("Vertices") == corners, "assimp vertices %d == %d corners" % (count("Vertices"), corners))
on = [f for f in js["families"] if f["planes_on_solid"] > 0]
check(count("Meshes") == len(on), "assimp: a mesh per family with facets")
for f in on:
    check("'family_%d'" % f["index"] in out, "assimp material family_%d" % f["index"])

mtl = open(os.path.join(d, "out.solid.mtl")).read()
kd = dict(re.findall(r"^newmtl family_(\d+)\n(?:#.*\n)?(?:.*\n)*?Kd (.*)$", mtl, re.M))
check(sorted(map(int, kd)) == [f["index"] for f in js["families"]], "a Kd per family")
for f in js["families"]:
    want = [int(f["colour"][i:i + 2], 16) / 255 for i in (1, 3, 5)]
    got = [float(x) for x in kd.get(str(f["index"]), "-1 -1 -1").split()]
    check(all(abs(a - b) < 6e-5 for a, b in zip(got, want)), "family %d: Kd %s is the summary's %s"
          % (f["index"], got, f["colour"]))
forms = {}
for f in js["families"]:
    forms.setdefault((f["type"], f["form"]) if f["type"] == "S" else ("B", f["index"]), set()).add(kd.get(str(f["index"])))
check(all(len(c) == 1 for c in forms.values()) and len(set.union(*forms.values())) == len(forms),
      "one Kd per form, a different one for each form: %s" % forms)
print("meshio: %d points, %d faces; assimp: %d vertices (face corners), %d faces, %d meshes" % (
    len(m.points), faces, count("Vertices"), count("Faces"), count("Meshes")))
done()
