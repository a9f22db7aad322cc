"""out.solid.vtk through VTK's legacy reader: points, polygons and the cell arrays."""
import os
import sys

from common import check, close, done, need_module, summary

d = sys.argv[1]
js = summary(d)
vtk = need_module("vtkmodules.vtkIOLegacy")
r = vtk.vtkPolyDataReader()
r.SetFileName(os.path.join(d, "out.solid.vtk"))
r.Update()
pd = r.GetOutput()
facets = [p for p in js["planes"] if p["vertices"]]
check(pd.GetNumberOfPoints() == js["solid"]["vertices"], "points")
check(pd.GetNumberOfPolys() == len(facets), "polygons")
for i, v in enumerate(js["vertices"]):
    check(list(pd.GetPoint(i)) == v, "point %d exact" % i)
cd = pd.GetCellData()
arrays = {}
for name in ("family", "plane", "area", "beta", "w"):
    a = cd.GetArray(name)
    check(a is not None and a.GetNumberOfTuples() == len(facets), "array " + name)
    arrays[name] = [a.GetValue(i) for i in range(a.GetNumberOfTuples())] if a else []
for i, p in enumerate(facets):
    cell = pd.GetCell(i)
    ids = [cell.GetPointId(k) for k in range(cell.GetNumberOfPoints())]
    check(ids == p["vertices"], "cell %d vertices" % i)
    check(arrays["family"][i] == p["family"] and arrays["plane"][i] == p["index"], "cell %d family/plane" % i)
    check(arrays["area"][i] == p["area"] and arrays["beta"][i] == p["beta"] and arrays["w"][i] == p["w"],
          "cell %d area/beta/w" % i)
print("vtk: %d points, %d polygons, arrays %s" % (pd.GetNumberOfPoints(), pd.GetNumberOfPolys(),
                                                 ",".join(cd.GetArrayName(k) for k in range(cd.GetNumberOfArrays()))))
done()
