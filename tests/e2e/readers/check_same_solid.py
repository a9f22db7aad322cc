"""Two runs' summaries describe the same solid: vertices as a set, facet areas as a multiset, volume and area."""
import sys

from common import check, close, done, summary

a, b = summary(sys.argv[1]), summary(sys.argv[2])
tol = 1e-9


def key(v):
    return tuple(round(x, 6) + 0.0 for x in v)


for name in ("vertices", "edges", "faces"):
    check(a["solid"][name] == b["solid"][name], "%s %d vs %d" % (name, a["solid"][name], b["solid"][name]))
va, vb = sorted(map(key, a["vertices"])), sorted(map(key, b["vertices"]))
check(va == vb, "vertex sets differ: %s vs %s" % (va[:4], vb[:4]))
fa = sorted(p["area"] for p in a["planes"] if p["area"] > 1e-6)
fb = sorted(p["area"] for p in b["planes"] if p["area"] > 1e-6)
check(len(fa) == len(fb), "facets %d vs %d" % (len(fa), len(fb)))
for x, y in zip(fa, fb):
    close(x, y, tol, "facet area")
close(a["solid"]["volume"], b["solid"]["volume"], tol, "volume")
close(a["solid"]["area"], b["solid"]["area"], tol, "area")
print("same solid: %d vertices, %d facets, volume %r" % (len(va), len(fa), a["solid"]["volume"]))
done()
