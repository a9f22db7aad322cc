"""out.solid.stl through admesh: closed, oriented, the program's volume."""
import re
import subprocess
import sys

from common import check, close, done, need_tool, summary

d = sys.argv[1]
s = summary(d)["solid"]
admesh = need_tool("admesh")
# admesh echoes the header: the title's bytes, whatever they are.
out = subprocess.run([admesh, "out.solid.stl"], cwd=d, capture_output=True, text=True, errors="replace").stdout


def field(name):
    m = re.search(re.escape(name) + r"\s*:\s*([-+0-9.eE]+)", out)
    check(m is not None, "admesh prints " + name)
    return float(m.group(1)) if m else float("nan")


header = re.search(r"Header\s*:\s*(.*)", out)
check(header is not None and header.group(1).startswith("tavex binary STL (%s): " % summary(d)["length_unit"]) and "\ufffd" not in header.group(1),
      "admesh prints the header as text: %r" % (header and header.group(1)))
triangles = sum(len(p["vertices"]) - 2 for p in summary(d)["planes"] if p["vertices"])
check(field("Number of facets") == triangles, "facet count")
for name in ("Degenerate facets", "Edges fixed", "Facets removed", "Facets added", "Facets reversed",
             "Backwards edges", "Normals fixed"):
    check(field(name) == 0, name + " = 0")
check(field("Number of parts") == 1, "one part")
m = re.search(r"Number of facets\s*:\s*\d+\s+Volume\s*:\s*([-0-9.eE+]+)", out) or re.search(r"Volume\s*:\s*([-0-9.eE+]+)", out)
vol = float(m.group(1))
# admesh sums in single precision from float32 coordinates.
err = close(vol, s["volume"], 1e-5, "admesh volume")
print("admesh: facets %d, volume %r (program %r, relative %.2g)" % (triangles, vol, s["volume"], err))
done()
