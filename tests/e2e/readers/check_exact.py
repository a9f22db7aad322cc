"""The summary's volume and areas against an exact construction: qhull's halfspace intersection of the
planes the summary lists (normal, w), its vertices' convex hull (scipy), each facet's polygon from them."""
import math
import sys

from common import check, close, done, need_module, summary

d = sys.argv[1]
js = summary(d)
np = need_module("numpy")
spatial = need_module("scipy.spatial")
optimize = need_module("scipy.optimize")

# Every plane as n . x <= b with n the outward unit normal: an S plane lies at w along it, a B plane at w
# along its own normal, which points inward.
normals, offsets = [], []
for p in js["planes"]:
    n = np.array(p["normal"], dtype=float)
    normals.append(n)
    offsets.append(p["w"] if p["type"] == "S" else -p["w"])
A, b = np.array(normals), np.array(offsets)
# The construction is scale-free: qhull works on the planes scaled to unit size, and its lengths are scaled back.
unit = float(np.max(np.abs(b))) if np.max(np.abs(b)) > 0 else 1.0
b = b / unit
# A point well inside: the centre of the largest ball (linear programme), not the program's vertices.
lp = optimize.linprog(np.r_[np.zeros(3), -1.0], A_ub=np.c_[A, np.ones(len(A))], b_ub=b,
                      bounds=[(None, None)] * 3 + [(0, None)])
check(lp.success and lp.x[3] > 0, "an interior point")
centre = lp.x[:3]
hs = spatial.HalfspaceIntersection(np.c_[A, -b], centre)
points = hs.intersections * unit
b = b * unit
hull = spatial.ConvexHull(points)
scale = float(np.max(np.abs(points)))
# qhull gives a vertex once per simplex of the dual hull: merge the copies.
corners = []
for x in points[hull.vertices]:
    if all(np.linalg.norm(x - c) > 1e-9 * scale for c in corners):
        corners.append(x)
corners = np.array(corners)

s = js["solid"]
err = {"volume": close(s["volume"], hull.volume, 1e-9, "volume"), "area": close(s["area"], hull.area, 1e-9, "area")}
check(s["vertices"] == len(corners), "vertices %d vs %d" % (s["vertices"], len(corners)))
worst = 0.0
seen = []  # (normal, offset) of the planes so far: a plane that repeats one (the same to 1e-12) carries no facet
for p, n, off in zip(js["planes"], A, b):
    on = corners[np.abs(corners @ n - off) <= 1e-9 * scale]
    area = 0.0
    repeat = any(np.linalg.norm(n - m) <= 1e-12 and abs(off - o) <= 1e-12 * scale for m, o in seen)
    seen.append((n, off))
    if len(on) >= 3 and not repeat:
        c = on.mean(axis=0)
        u = on[0] - c
        u /= np.linalg.norm(u)
        v = np.cross(n, u)
        ring = sorted(on, key=lambda x: math.atan2(np.dot(x - c, v), np.dot(x - c, u)))
        for k in range(len(ring)):
            area += np.dot(np.cross(ring[k] - c, ring[(k + 1) % len(ring)] - c), n) / 2.0
    if area == 0.0:
        check(p["area"] == 0, "plane %d: no facet in the exact solid, area %r" % (p["index"], p["area"]))
    else:
        worst = max(worst, close(p["area"], area, 1e-9, "plane %d area" % p["index"]))
err["facet areas"] = worst
print("exact (qhull halfspaces + scipy hull): %d vertices, volume %r, area %r; largest relative difference "
      "%.2g (%s)" % (len(corners), hull.volume, hull.area, max(err.values()), max(err, key=err.get)))
done()
