"""out.solid.geo through gmsh -3: tetrahedra whose volume is the program's; the physical groups."""
import os
import subprocess
import sys
import tempfile

from common import check, close, done, need_module, need_tool, summary

d = sys.argv[1]
js = summary(d)
gmsh = need_tool("gmsh")
meshio = need_module("meshio")
np = need_module("numpy")
with tempfile.TemporaryDirectory() as t:
    msh = os.path.join(t, "out.msh")
    p = subprocess.run([gmsh, "-3", "out.solid.geo", "-o", msh, "-format", "msh41", "-nt", "1"], cwd=d,
                       capture_output=True, text=True)
    check(p.returncode == 0, "gmsh exit status %d: %s" % (p.returncode, p.stderr[-500:]))
    if p.returncode != 0:
        done()
    m = meshio.read(msh)
tets = [c.data for c in m.cells if c.type == "tetra"]
check(tets, "tetrahedra")
tets = np.concatenate(tets)
x = m.points
a, b, c, e = (x[tets[:, k]] for k in range(4))
signed = np.einsum("ij,ij->i", np.cross(b - a, c - a), e - a) / 6.0
vol = float(np.sum(np.abs(signed)))
err = close(vol, js["solid"]["volume"], 1e-9, "gmsh mesh volume")
names = set(m.field_data)
for f in js["families"]:
    if f["planes_on_solid"]:
        check(f["name"] in names, "physical surface " + f["name"])
    else:
        check(f["name"] not in names, "no physical surface for " + f["name"])
check("solid" in names, "physical volume solid")
print("gmsh: %d nodes, %d tetrahedra, volume %r (program %r, relative %.2g)" % (len(x), len(tets), vol,
                                                                               js["solid"]["volume"], err))
done()
