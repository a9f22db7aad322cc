"""TAVEX in Python: the equilibrium (Wulff) shape of a crystal, its measures, its atoms and its files.

    import tavex
    p = tavex.Particle({(1, 1, 1): 1.283, (1, 0, 0): 1.627}, lattice="cubic:4.08")
    p.area_fraction_dict          # {(1, 1, 1): 0.86..., (1, 0, 0): 0.13...}
    a = p.atoms(structure="fcc", a=4.08, natoms=5000, element="Au")   # an ase.Atoms
    p.write("np.stl"); p.write("np.xyz", atoms=a)

The measures carry pymatgen's ``WulffShape`` names (and WulffPack's ``facet_fractions`` and ``edge_length``);
every value is the command line's for the same input (``summary()`` is its ``out.summary.json``). Lengths are
in the unit of the values and of the lattice, taken as ångström (the files say so). The engine runs without the
GIL held, so threads over many particles use many cores. Bad input raises ``tavex.InputError`` (a
``ValueError``) with the command line's message; nothing is printed.
"""
from __future__ import annotations

import functools
import html
import json
import numbers
import os
import shutil
import tempfile
from collections.abc import Mapping

import numpy as np

from . import _tavex
from ._tavex import InputError, InternalError, UsageError

__version__ = _tavex.__version__
__all__ = ["Particle", "from_facet_file", "batch", "InputError", "UsageError", "InternalError", "__version__"]

# The filling lattices by name, as the control file numbers them (type_lattice).
_STRUCTURES = {"sc": 1, "bcc": 2, "fcc": 3, "diamond": 4}
_KIND_NAMES = {1: "sc", 2: "bcc", 3: "fcc", 4: "diamond", 5: "hexagonal"}
_FORMATS = {".stl": "stl", ".obj": "obj", ".vtk": "vtk", ".geo": "geo", ".json": "json", ".html": "html",
            ".xyz": "xyz", ".lmp": "lammps"}
_ROUNDINGS = ("closest", "above", "below")
_SITE_NAMES = np.array(_tavex.site_names)


def _error(message, value=None, kind=InputError):
    e = kind(message)
    e.reason = "other" if kind is InputError else "usage"
    e.value = None if value is None else str(value)
    return e


def _miller(key):
    """(h, k, l) of a form as given: three integers, or four (h, k, i, l) with i = -(h + k)."""
    if type(key) is tuple and len(key) == 3 and all(type(i) is int for i in key):
        return key
    try:
        t = tuple(key)
    except TypeError:
        raise _error(f"the form {key!r} is not Miller indices (h, k, l) or (h, k, i, l)", key) from None
    if not all(isinstance(i, numbers.Integral) and not isinstance(i, bool) for i in t) or len(t) not in (3, 4):
        raise _error(f"the form {key!r} is not Miller indices (h, k, l) or (h, k, i, l)", key)
    if len(t) == 4:
        if t[2] != -(t[0] + t[1]):
            raise _error(f"the form {key!r}: in (h k i l) i must be -(h + k)", key)
        t = (t[0], t[1], t[3])
    return tuple(int(i) for i in t)


def _real(value, what):
    if type(value) is float:
        return value
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise _error(f"{what}: {value!r} is not a number", value)
    return float(value)


def _count(natoms):
    if isinstance(natoms, bool) or not isinstance(natoms, numbers.Integral):
        raise _error(f"natoms: {natoms!r} is not a whole number", natoms)
    if natoms < 1:
        raise _error(f"natoms {natoms}: the atom count must be at least 1", natoms, UsageError)
    return int(natoms)


@functools.lru_cache(maxsize=64)
def _holohedry(lattice):
    return _tavex.holohedry(lattice)


@functools.lru_cache(maxsize=64)
def _cell(lattice):
    return _tavex.lattice_info(lattice)


class Particle:
    """The Wulff shape of a set of crystal forms.

    energies: {form: value}, a form being Miller indices (h, k, l) (or (h, k, i, l) on a hexagonal cell) and its
        value the surface energy or, the same thing up to one factor, the distance w of its planes from the Wulff
        point (any unit; lengths are then in that unit). One key per form: its symmetry images come from the point
        group. Also accepted: a sequence of (form, value) pairs.
    lattice: the cell the indices belong to, as ``--lattice`` takes it: "cubic:a", "tetragonal:a,c",
        "hexagonal:a,c", "orthorhombic:a,b,c" or "a,b,c,alpha,beta,gamma" (default "cubic:1").
    point_group: Hermann-Mauguin symbol of the group that expands every form (default: the lattice's holohedry,
        as pymatgen's WulffShape takes it: m-3m, 6/mmm, 4/mmm, mmm, 2/m or -1).
    base: ((h, k, l), w) for a particle supported on a substrate: one plane at distance w that keeps the other
        side (a ``B`` family), or None.
    title: carried into the files' headers and the viewer page.

    Raises InputError (a ValueError) for a value the construction cannot take, with the command line's message.
    """

    __slots__ = ("_forms", "_facets", "_lattice", "_point_group", "_title", "_fill", "_model", "_cache",
                 "_last_fill", "factor")

    def __init__(self, energies, lattice="cubic:1", point_group=None, base=None, *, title=""):
        items = list(energies.items()) if type(energies) is dict or isinstance(energies, Mapping) else list(energies)
        if not items:
            raise _error("energies: an empty set of forms (give at least one form and its value)", energies)
        forms, facets = [], []
        for item in items:
            try:
                key, value = item
            except (TypeError, ValueError):
                raise _error(f"energies: {item!r} is not a (form, value) pair", item) from None
            h, k, l = _miller(key)
            forms.append(key)
            if type(value) is not float:  # the message only when it is needed
                value = _real(value, f"the value of {key!r}")
            facets.append(("S", h, k, l, value, 1))
        if base is not None:
            try:
                key, w = base
            except (TypeError, ValueError):
                raise _error(f"base: {base!r} is not ((h, k, l), w)", base) from None
            h, k, l = _miller(key)
            forms.append(key)
            facets.append(("B", h, k, l, _real(w, "the base's w"), 1))
        if not isinstance(lattice, str):
            raise _error(f"lattice: {lattice!r} is not a text such as 'cubic:4.08'", lattice)
        if point_group is None:
            point_group = _holohedry(lattice)
        elif not isinstance(point_group, str):
            raise _error(f"point_group: {point_group!r} is not a Hermann-Mauguin symbol", point_group)
        self._set(forms, facets, lattice, point_group, str(title), None)

    def _set(self, forms, facets, lattice, point_group, title, fill, model=None, factor=1.0):
        self._forms = forms
        self._facets = facets
        self._lattice = lattice
        self._point_group = point_group
        self._title = title
        self._fill = fill
        self._cache = {}
        self._last_fill = None
        self.factor = factor
        if model is None:
            model = _tavex.build(facets, lattice, point_group, title,
                                 fill=_tavex.Fill(*fill) if fill is not None else None)
        self._model = model

    def _derive(self, factor, model=None):
        p = Particle.__new__(Particle)
        facets = [(t, h, k, l, w * factor, code) for (t, h, k, l, w, code) in self._facets]
        fill = self._fill
        if model is None and fill is not None:
            model = _tavex.build(facets, self._lattice, self._point_group, self._title, fill=_tavex.Fill(*fill))
        p._set(self._forms, facets, self._lattice, self._point_group, self._title, fill, model, factor)
        return p

    # -- the crystal ---------------------------------------------------------------------------------------------
    @property
    def lattice(self):
        """The cell as given ("" for the integer normals of a facet file read without one)."""
        return self._lattice

    @property
    def point_group(self):
        """The group that expanded the forms ("" when the legacy multiplicity codes did)."""
        return self._point_group

    # -- measures, with pymatgen's names ---------------------------------------------------------------------------
    def _measures(self):
        m = self._cache.get("measures")
        if m is None:
            m = self._cache["measures"] = self._model.measures
        return m

    def _per_form(self, field):
        out = {}
        for key, facet, value in zip(self._forms, self._facets, self._model.family_values(field)):
            if facet[0] == "S":
                out[key] = out.get(key, 0.0) + value
        return out

    def _of_volume(self, name):
        m = self._measures()
        return m[name] if m["closed"] else None

    @property
    def miller_energy_dict(self):
        """{form: value} as given (the first value of a form given twice)."""
        out = {}
        for key, (t, _, _, _, w, _) in zip(self._forms, self._facets):
            if t == "S":
                out.setdefault(key, w)
        return out

    @property
    def miller_area_dict(self):
        """{form: the area of its facets on the shape} (0.0 for a form that carries none)."""
        return self._per_form("area")

    @property
    def area_fraction_dict(self):
        """{form: its share of the whole surface area}."""
        return self._per_form("area_fraction")

    @property
    def facet_fractions(self):
        """WulffPack's name for area_fraction_dict."""
        return self.area_fraction_dict

    @property
    def surface_area(self):
        return self._measures()["area"]

    @property
    def volume(self):
        """The volume (None when the planes bound no solid)."""
        return self._of_volume("volume")

    @property
    def total_surface_energy(self):
        """sum of value * area over the facets."""
        return self._measures()["surface_energy"]

    @property
    def weighted_surface_energy(self):
        """total_surface_energy / surface_area."""
        return self._measures()["weighted_surface_energy"]

    @property
    def anisotropy(self):
        """sqrt(sum f (w - weighted)^2) / weighted, f the area fractions (0 for a sphere)."""
        return self._measures()["anisotropy"]

    @property
    def shape_factor(self):
        """surface_area / volume^(2/3) (None without a closed solid)."""
        return self._of_volume("shape_factor")

    @property
    def effective_radius(self):
        """(3 volume / 4 pi)^(1/3), the radius of the sphere of the same volume (None without a closed solid)."""
        return self._of_volume("effective_radius")

    @property
    def edge_length(self):
        """The sum of the edge lengths."""
        return self._measures()["edge_length"]

    @property
    def tot_edges(self):
        """The number of edges."""
        return self._measures()["edges"]

    @property
    def tot_corner_sites(self):
        """The number of vertices."""
        return self._measures()["vertices"]

    @property
    def closed(self):
        """Whether the planes bound a solid: every side shared by two facets in opposite directions, V - E + F = 2."""
        return self._measures()["closed"]

    @property
    def open_direction(self):
        """Where an open plane set leaves the solid open: not computed yet (None)."""
        return None

    @property
    def base(self):
        """For a supported particle: the first base plane, its height, height_above_base, base_area and
        aspect_ratio (as the summary's "base"); else None."""
        return self.summary()["base"]

    # -- geometry ----------------------------------------------------------------------------------------------
    def _array(self, name):
        a = self._cache.get(name)
        if a is None:
            a = getattr(self._model, name)
            a.flags.writeable = False
            self._cache[name] = a
        return a

    @property
    def vertices(self):
        """(V, 3) float64, full precision, in the order of out.vertices.dat (read-only)."""
        return self._array("vertices")

    @property
    def edges(self):
        """(E, 2) int64 vertex indices, i < j, sorted (read-only)."""
        return self._array("edges")

    @property
    def facets(self):
        """One dict per plane carrying a facet: plane (0-based index into the expanded planes), form (the key as
        given), type ("S", or "B" for the base), hkl, normal (outward unit), w, area, beta (area / V^(2/3)),
        barycenter, polygon (vertex indices, counter-clockwise seen from outside)."""
        out = self._model.facets
        for f in out:
            f["form"] = self._forms[f["family"]]
        return out

    # -- size and atoms ----------------------------------------------------------------------------------------
    def _fill_for(self, structure, a):
        """The filling (kind, a, c, sort by z) of `structure` with lattice constant `a`."""
        if structure is None:
            if self._fill is None:
                raise _error("atoms: give a structure: one of sc, bcc, fcc, diamond")
            kind, a0, c, sort = self._fill
            return (kind, a0 if a is None else _real(a, "a"), c, sort)
        if structure not in _STRUCTURES:
            raise _error(f"structure '{structure}': expected one of sc, bcc, fcc, diamond", structure)
        cell = _cell(self._lattice) if self._lattice else None
        if cell is not None and not cell["cubic"]:
            raise _error(f"structure '{structure}' fills a cubic lattice; this particle's is '{self._lattice}'",
                         structure)
        if a is None:
            if cell is None:
                if self._fill is None:
                    raise _error("atoms: give the lattice constant a")
                a = self._fill[1]
            else:
                a = cell["a"]
        sort = self._fill[3] if self._fill is not None else False
        return (_STRUCTURES[structure], _real(a, "a"), 0.0, sort)

    def _check_count_search(self):
        if self._lattice and not _cell(self._lattice)["exactly_cubic"]:
            raise _error(f"natoms on the lattice '{self._lattice}': the count search takes a cubic cell for now",
                         self._lattice, UsageError)

    def scaled(self, volume=None, diameter=None, natoms=None, structure=None, a=None, rounding="closest"):
        """A new Particle whose values are all this one's times one common factor (its ``factor``), chosen so that
        the solid has this volume, this equivalent-sphere diameter 2 r_eff, or holds natoms atoms of the filling
        by `structure` and `a` (see atoms() for those and for `rounding`). Give exactly one of the three."""
        given = [x is not None for x in (volume, diameter, natoms)]
        if sum(given) != 1:
            raise _error("scaled: give one of volume, diameter or natoms", None, UsageError)
        if natoms is not None:
            self._check_count_search()
            fill = self._fill_for(structure, a)
            m = _tavex.build(self._facets, self._lattice, self._point_group, self._title, natoms=_count(natoms),
                             rounding=rounding, fill=_tavex.Fill(*fill))
            return self._derive(m.measures["size_factor"])
        m = _tavex.build(self._facets, self._lattice, self._point_group, self._title,
                         volume=0.0 if volume is None else _real(volume, "volume"),
                         diameter=0.0 if diameter is None else _real(diameter, "diameter"),
                         fill=_tavex.Fill(*self._fill) if self._fill is not None else None)
        return self._derive(m.measures["size_factor"], m)

    def atoms(self, structure=None, a=None, natoms=None, rounding="closest", element="X", threads=1):
        """The atoms of the lattice `structure` (sc, bcc, fcc, diamond; cubic cell of edge `a`, default the
        particle's cubic cell's a) inside the solid, as an ase.Atoms in ångström about the Wulff point.

        natoms: scale every value by one common factor so that the filling holds this many atoms. The factor is
        searched on the fillings of the solid at one common scale (as the command line's --atoms), and among the
        counts those scales reach `rounding` picks: "closest" (ties to the smaller), "above" (the smallest count
        >= natoms) or "below" (the largest <= natoms). Without natoms the solid is filled at its own size.

        ASE's wulff_construction rounds the number of layers of each form separately, so its cluster is such a
        filling only when the rounded layers happen to meet one scale (a lone {100} cube always does); where they do
        not, its cluster is none of these fillings, and this one holds the count the rule above gives.

        The result has arrays "cn" (neighbours closer than the mean of the first two neighbour distances) and
        "site" ("bulk", "facet", "edge", "corner", "other"), and info: structure, lattice_constant, factor (the
        common factor on the values), count, surface, dispersion (surface / count), and with natoms: target and
        rounding. threads: threads of the filling (0: every core; the atoms do not depend on it).
        """
        from ase import Atoms
        from ase.data import atomic_numbers

        if element not in atomic_numbers:
            raise _error(f"unknown element '{element}' (one of the 118 chemical symbols, or X)", element)
        if rounding not in _ROUNDINGS:
            raise _error(f"rounding '{rounding}': expected closest, above or below", rounding)
        fill = self._fill_for(structure, a)
        target = 0
        if natoms is not None:
            self._check_count_search()
            target = _count(natoms)
        model = _tavex.build(self._facets, self._lattice, self._point_group, self._title, natoms=target,
                             rounding=rounding, fill=_tavex.Fill(*fill), threads=int(threads))
        data = model.atoms
        n = data["count"]
        out = Atoms(numbers=np.full(n, atomic_numbers[element]), positions=data["positions"], pbc=False)
        out.arrays["cn"] = data["cn"]
        out.arrays["site"] = _SITE_NAMES[data["site"]]
        out.info.update(structure=_KIND_NAMES[fill[0]], lattice_constant=fill[1], factor=data["factor"], count=n,
                        surface=data["surface"], dispersion=data["dispersion"])
        if target:
            out.info.update(target=target, rounding=rounding)
        self._last_fill = (self._fill_key(out.info), model)
        return out

    @staticmethod
    def _fill_key(info):
        return (info["structure"], info["lattice_constant"], info["factor"], info.get("target", 0))

    def _model_of(self, atoms):
        """The filled model `atoms` (from atoms()) came from: the last one, or the filling rebuilt at its factor."""
        info = getattr(atoms, "info", None)
        try:
            key = self._fill_key(info)
            kind = _STRUCTURES.get(key[0], 5 if key[0] == "hexagonal" else None)
        except (KeyError, TypeError):
            raise _error("atoms: not made by Particle.atoms (its info lacks structure, lattice_constant or "
                         "factor)") from None
        if self._last_fill is not None and self._last_fill[0] == key:
            model = self._last_fill[1]
        else:
            c = self._fill[2] if self._fill is not None and kind == 5 else 0.0
            sort = self._fill[3] if self._fill is not None else False
            facets = [(t, h, k, l, w * key[2], code) for (t, h, k, l, w, code) in self._facets]
            model = _tavex.build(facets, self._lattice, self._point_group, self._title,
                                 fill=_tavex.Fill(kind, key[1], c, sort))
            if key[3]:
                model = model.with_size(key[3], key[2])
        positions = model.atoms["positions"]
        if len(atoms) != len(positions) or not np.array_equal(atoms.positions, positions):
            raise _error(f"atoms: {len(atoms)} atoms that are not this particle's filling at factor {key[2]!r} "
                         f"({len(positions)} atoms); write changed atoms with ase.io.write")
        return model

    # -- output --------------------------------------------------------------------------------------------------
    def summary(self, atoms=None):
        """The dict of out.summary.json for this particle (with `atoms` from atoms(): their block too)."""
        model = self._model if atoms is None else self._model_of(atoms)
        return json.loads(model.summary_json())

    def write(self, path, atoms=None, threads=1):
        """Writes one export format, chosen by the extension of `path`: .stl (binary), .obj (with its .mtl beside
        it), .vtk, .geo (gmsh), .json (the summary), .html (the viewer page); the atom formats .xyz (extended XYZ)
        and .lmp (LAMMPS data) take `atoms` from atoms(), whose symbol names the element (.json and .html then
        carry them too). The file is replaced atomically."""
        path = os.fspath(path)
        stem, ext = os.path.splitext(path)
        fmt = _FORMATS.get(ext.lower())
        if fmt is None:
            raise _error(f"{path}: unknown export format '{ext}' (known: {' '.join(_FORMATS)})", ext)
        element = "X"
        model = self._model
        if atoms is not None:
            model = self._model_of(atoms)
            symbols = set(atoms.get_chemical_symbols())
            if len(symbols) > 1:
                raise _error(f"atoms: the atom formats take one element, these atoms have {sorted(symbols)}")
            element = symbols.pop() if symbols else "X"
        elif fmt in ("xyz", "lammps"):
            raise _error(f"{path}: the atom formats need the atoms: write(path, atoms=p.atoms(...))")
        mtl = stem + ".mtl" if fmt == "obj" else ""
        model.write(fmt, path, mtl, os.path.basename(mtl), element, int(threads))

    def __reduce__(self):
        # Pickled by its inputs (for process pools): the construction is repeated, with the same result.
        return (_rebuilt, (self._forms, self._facets, self._lattice, self._point_group, self._title, self._fill,
                           self.factor))

    def _repr_html_(self):
        """The viewer page inline in a notebook: an iframe whose srcdoc is the page (no network)."""
        if not _tavex.viewer_available():
            return None
        page = self._model.page()
        return ('<iframe style="width: 100%; height: 560px; border: 0" sandbox="allow-scripts allow-downloads" '
                f'srcdoc="{html.escape(page, quote=True)}"></iframe>')

    def __repr__(self):
        m = self._measures()
        shape = "closed" if m["closed"] else "open"
        forms = sum(1 for t, *_ in self._facets if t == "S")
        return (f"<tavex.Particle: {forms} form{'s' if forms != 1 else ''}, {m['faces']} facets, {m['edges']} "
                f"edges, {m['vertices']} vertices, {shape}>")


def _rebuilt(forms, facets, lattice, point_group, title, fill, factor):
    p = Particle.__new__(Particle)
    p._set(forms, facets, lattice, point_group, title, fill, None, factor)
    return p


def from_facet_file(path, control=None, lattice=None, point_group=None):
    """The particle of a legacy facet family file, read as the command line reads it.

    control: a control file (Input_TAVEX.input) whose title, mode 1 (w = factor_modulus * d_hkl) and atomistic
        filling apply (its line 2, the facet file's name, is replaced by `path`); without one each w is read as
        written and there is no filling. The files are read, never rewritten (in mode 1 neither).
    lattice, point_group: as --lattice and --point-group (without them, the integer normals and each family's
        multiplicity code).
    With the filling on in the control file, summary() carries the atoms and their sites as the command line's
    JSON does, and atoms() without a structure fills with that lattice.
    """
    path = os.fspath(path)
    if not os.path.isfile(path):
        raise FileNotFoundError(f"{path}: no such facet file")
    if control is not None:
        control = os.fspath(control)
        if not os.path.isfile(control):
            raise FileNotFoundError(f"{control}: no such control file")
    lattice = lattice or ""
    point_group = point_group or ""
    if control is None:
        r = _tavex.read_legacy(path, path, "", lattice, point_group)
    else:
        # The control file is read under its fixed name: a copy in a folder of its own.
        with tempfile.TemporaryDirectory(prefix="tavex-") as d:
            shutil.copyfile(control, os.path.join(d, "Input_TAVEX.input"))
            r = _tavex.read_legacy(path, path, d, lattice, point_group)
    p = Particle.__new__(Particle)
    facets = [tuple(f) for f in r["families"]]
    forms = [(h, k, l) for (_, h, k, l, _, _) in facets]
    p._set(forms, facets, lattice, point_group, r["title"], r["fill"])
    return p


def _plain(o):
    # numpy's numbers and arrays, as a record built from numpy values holds them
    if isinstance(o, np.generic):
        return o.item()
    if isinstance(o, np.ndarray):
        return o.tolist()
    raise TypeError(f"a {type(o).__name__} is not a JSON value")


def _record_text(record):
    try:
        return json.dumps(record, default=_plain)
    except (TypeError, ValueError) as e:
        return e


def batch(records, threads=1, first_line=1):
    """The output records of batch records, as `tavex batch` gives them for a JSON Lines file (docs/batch.md).

    records: an iterable of records, each a dict (a record object) or a str (its JSON text, a line of the file).
    threads: records computed at once (0: every core); the results do not depend on it. One by default, so that a
        Dask worker or a process pool with one core per process uses one core.
    first_line: the line number of the first record (a record's "line" in an error record counts from it).
    Returns a list with one dict per record in their order: {"id": ..., "ok": True, "summary": {...}} (the dict of
    out.summary.json) or {"id": ..., "ok": False, "error": "...", "line": N}. A bad record never raises: its
    error is its output. A record that asks for exports writes them, as `tavex batch` does.
    """
    if not isinstance(threads, numbers.Integral) or isinstance(threads, bool) or not 0 <= threads <= 1024:
        raise _error(f"threads: expected an integer from 0 to 1024, found {threads!r}", threads, UsageError)
    if not isinstance(first_line, numbers.Integral) or isinstance(first_line, bool) or first_line < 1:
        raise _error(f"first_line: expected a positive integer, found {first_line!r}", first_line, UsageError)
    texts = [r if isinstance(r, str) else _record_text(r) for r in records]
    # A record with no JSON text is its own error record; the others go to the engine with their line numbers.
    good = [i for i, t in enumerate(texts) if isinstance(t, str)]
    lines = _tavex.batch_lines([texts[i] for i in good], [int(first_line) + i for i in good], int(threads))
    out = [{"id": None, "ok": False, "error": f"the record is not JSON: {t}", "line": int(first_line) + i}
           for i, t in enumerate(texts)]
    for i, line in zip(good, lines):
        out[i] = json.loads(line)
    return out
