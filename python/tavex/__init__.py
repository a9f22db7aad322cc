"""TAVEX in Python: the equilibrium (Wulff) shape of a crystal, its measures, its atoms and its files.

    import tavex
    p = tavex.Particle({(1, 1, 1): 1.283, (1, 0, 0): 1.627}, lattice="cubic:4.08")
    p.area_fraction_dict          # {(1, 1, 1): 0.86..., (1, 0, 0): 0.13...}
    a = p.atoms(structure="fcc", a=4.08, natoms=5000, element="Au")   # an ase.Atoms
    nacl = tavex.Particle({(1, 0, 0): 12.0}).atoms(structure="rocksalt", a=5.64, element="Na,Cl")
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
__all__ = ["Particle", "TwinnedParticle", "from_facet_file", "batch", "InputError", "UsageError", "InternalError", "__version__"]

# The filling lattices by name, as the control file numbers them (type_lattice).
_STRUCTURES = {"sc": 1, "bcc": 2, "fcc": 3, "diamond": 4}
_KIND_NAMES = {0: "structure", 1: "sc", 2: "bcc", 3: "fcc", 4: "diamond", 5: "hexagonal"}
_FORMATS = {".stl": "stl", ".obj": "obj", ".vtk": "vtk", ".geo": "geo", ".json": "json", ".html": "html",
            ".xyz": "xyz", ".lmp": "lammps"}
_ROUNDINGS = ("closest", "above", "below")
_ENERGY_UNITS = ("J/m2", "eV/A2")
_SITE_NAMES = np.array(_tavex.site_names)


def _error(message, value=None, kind=InputError):
    e = kind(message)
    e.reason = "other" if kind is InputError else "usage"
    e.value = None if value is None else str(value)
    return e


def _miller(key):
    """(h, k, l) of a form as given: three integers, or four (h, k, i, l) with i = -(h + k)."""
    # the common case without a generator (it cost more than the rest of this check)
    if type(key) is tuple and len(key) == 3 and type(key[0]) is int and type(key[1]) is int and type(key[2]) is int:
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
        "hexagonal:a,c", "orthorhombic:a,b,c" or "a,b,c,alpha,beta,gamma" (default "cubic:1", or the cell's).
    point_group: Hermann-Mauguin symbol of the group that expands every form (default: the lattice's holohedry,
        as pymatgen's WulffShape takes it: m-3m, 6/mmm, 4/mmm, mmm, 2/m or -1).
    base: ((h, k, l), w) for a particle supported on a substrate: one plane at distance w that keeps the other
        side (a ``B`` family), or None.
    title: carried into the files' headers and the viewer page.
    cell: a unit cell with its basis and species, as ``--cell`` reads it: the path of a VASP POSCAR/CONTCAR or an
        extended XYZ file (as ASE writes them), or that text itself (ångström). The indices are then the cell's
        (no ``lattice`` with it) and its basis is the filling atoms() makes by default.
    interface_energy: G = gamma_interface - gamma_substrate, as ``--interface-energy``: the base plane is placed
        at distance G from the Wulff point (the w of ``base`` is then not used); None: the base's w.
    energy_unit: "J/m2" or "eV/A2" (``--energy-unit``): the values are surface energies in that unit, and
        summary() gives the facets' energies and the total in eV (``surface_energy_ev``); None: plain values.

    Raises InputError (a ValueError) for a value the construction cannot take, with the command line's message.
    """

    __slots__ = ("_forms", "_facets", "_lattice", "_point_group", "_title", "_fill", "_model", "_cache",
                 "_last_fill", "_extra", "_fills", "factor")

    def __init__(self, energies, lattice=None, point_group=None, base=None, *, title="", cell=None,
                 interface_energy=None, energy_unit=None):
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
        extra = {}
        if cell is not None:
            if lattice is not None:
                raise _error("cell: the cell gives the lattice; give cell or lattice, not both", lattice, UsageError)
            extra["cell"] = _cell_text(cell)
            lattice = ""
        elif lattice is None:
            lattice = "cubic:1"
        if interface_energy is not None:
            extra["interface_energy"] = _real(interface_energy, "interface_energy")
        if energy_unit is not None:
            if energy_unit not in _ENERGY_UNITS:
                raise _error(f"energy_unit '{energy_unit}': expected J/m2 or eV/A2", energy_unit)
            extra["energy_unit"] = energy_unit
        if not isinstance(lattice, str):
            raise _error(f"lattice: {lattice!r} is not a text such as 'cubic:4.08'", lattice)
        if point_group is None:
            point_group = _tavex.cell_holohedry(*extra["cell"]) if "cell" in extra else _holohedry(lattice)
        elif not isinstance(point_group, str):
            raise _error(f"point_group: {point_group!r} is not a Hermann-Mauguin symbol", point_group)
        self._set(forms, facets, lattice, point_group, str(title), None, extra=extra)

    def _build(self, facets=None, lattice=None, structure=None, **kw):
        """The engine's construction of this particle (its facets, or `facets`), with its cell, interface energy and
        energy unit; `structure`: a _tavex.Structure of the filling instead of the particle's cell's."""
        extra = self._extra
        if structure is None and "cell" in extra:
            text, source = extra["cell"]
            # The particle's own model takes the cell's crystal only; atoms() asks for its atoms.
            structure = _tavex.Structure(cell=text, cell_source=source, fill=kw.get("fill") is not None)
            kw["fill"] = None
        return _tavex.build(self._facets if facets is None else facets,
                            self._lattice if lattice is None else lattice, self._point_group, self._title,
                            structure=structure, interface_energy=extra.get("interface_energy"),
                            energy_unit=extra.get("energy_unit", ""), energy_factor=extra.get("energy_factor", 1.0), **kw)

    def _set(self, forms, facets, lattice, point_group, title, fill, model=None, factor=1.0, extra=None):
        self._forms = forms
        self._facets = facets
        self._lattice = lattice
        self._point_group = point_group
        self._title = title
        self._fill = fill
        self._cache = {}
        self._last_fill = None
        self._extra = dict(extra or {})
        self._fills = {}
        self.factor = factor
        if model is None:
            if fill is None and not self._extra:  # the plain particle: by position, pybind11's keywords cost more
                model = _tavex.build(facets, lattice, point_group, title)
            else:
                model = self._build(fill=_tavex.Fill(*fill) if fill is not None else None)
        self._model = model

    def _derive(self, factor, model=None):
        p = Particle.__new__(Particle)
        facets = [(t, h, k, l, w * factor, code) for (t, h, k, l, w, code) in self._facets]
        extra = dict(self._extra)
        if "interface_energy" in extra:
            extra["interface_energy"] *= factor  # a value like the others
        if "energy_unit" in extra:
            extra["energy_factor"] = extra.get("energy_factor", 1.0) * factor  # the energies stay as given
        fill = self._fill
        if model is not None and fill is None and "cell" in extra:
            model = None  # the sized model holds the cell's atoms: the particle's own has the crystal only
        p._set(self._forms, facets, self._lattice, self._point_group, self._title, fill, model, factor, extra)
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
        """Where an open plane set leaves the solid open (None when the planes bound a solid), the engine's answer
        as the summary's open_direction holds it: uvw (a direction [u v w] in the cell's axes), both_ways (open
        along -[u v w] too), form (the indices of a form that would close it there) and text (the command line's
        sentence)."""
        if self._measures()["closed"]:
            return None
        return self.summary()["solid"]["open_direction"]

    @property
    def surface_energy_ev(self):
        """With an energy_unit: sum of energy * area over the facets in eV (areas in A^2); else None."""
        if "energy_unit" not in self._extra:
            return None
        return self.summary()["solid"]["surface_energy"]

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
    def _filling(self, structure, a, element):
        """The build arguments of a filling: {"fill": _tavex.Fill} for the legacy lattices (sc, bcc, fcc, diamond of
        one species; the hexagonal kind of a control file), or {"structure": _tavex.Structure} for any other
        built-in, several species, or the particle's cell; and the species' symbols to name its atoms by."""
        symbols = _elements(element)
        named = [] if symbols == ["X"] else symbols
        if structure is None:
            if "cell" in self._extra:
                if a is not None:
                    raise _error("atoms: a goes with a structure; the particle's cell gives its own", a, UsageError)
                text, source = self._extra["cell"]
                return {"structure": _tavex.Structure(cell=text, cell_source=source, elements=named)}, symbols
            if self._fill is None:
                raise _error("atoms: give a structure: one of " + ", ".join(_tavex.structure_names()))
            kind, a0, c, sort = self._fill
            return {"fill": _tavex.Fill(kind, a0 if a is None else _real(a, "a"), c, sort)}, symbols
        if not isinstance(structure, str):
            raise _error(f"structure {structure!r}: expected one of " + ", ".join(_tavex.structure_names()), structure)
        if "cell" in self._extra:
            raise _error(f"structure '{structure}': the particle's cell fills it; a structure cannot be given too",
                         structure, UsageError)
        if structure in _STRUCTURES and len(symbols) == 1:
            return {"fill": _tavex.Fill(*self._fill_for(structure, a))}, symbols
        system = _tavex.structure_system(structure)  # an unknown name: the engine's message
        cell = _cell(self._lattice) if self._lattice else None
        lattice = self._lattice
        if cell is None or (system == "cubic" and cell["exactly_cubic"] and a is not None and a != cell["a"]):
            # The structure's own cell of edge a: an exactly cubic one has the same (integer) normals.
            if a is None:
                raise _error(f"structure '{structure}': give its lattice constant a")
            lattice = ""
        elif a is not None and _real(a, "a") != cell["a"]:
            raise _error(f"structure '{structure}' fills the cell of the lattice '{self._lattice}': its a is "
                         f"{cell['a']!r}, not {a!r}", a, UsageError)
        spec = _tavex.Structure(structure=structure, a=0.0 if a is None else _real(a, "a"), elements=named)
        return {"structure": spec, "lattice": lattice}, symbols

    def _fill_for(self, structure, a):
        """The legacy filling (kind, a, c, sort by z) of `structure` (sc, bcc, fcc, diamond) with lattice constant a."""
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

    def scaled(self, volume=None, diameter=None, natoms=None, structure=None, a=None, rounding="closest",
               element="X"):
        """A new Particle whose values are all this one's times one common factor (its ``factor``), chosen so that
        the solid has this volume, this equivalent-sphere diameter 2 r_eff, or holds natoms atoms of the filling
        by `structure`, `a` and `element` (see atoms() for those and for `rounding`). Give exactly one of the
        three."""
        given = [x is not None for x in (volume, diameter, natoms)]
        if sum(given) != 1:
            raise _error("scaled: give one of volume, diameter or natoms", None, UsageError)
        if natoms is not None:
            filling, _ = self._filling(structure, a, element)
            m = self._build(natoms=_count(natoms), rounding=rounding, **filling)
            return self._derive(m.measures["size_factor"])
        m = self._build(volume=0.0 if volume is None else _real(volume, "volume"),
                        diameter=0.0 if diameter is None else _real(diameter, "diameter"),
                        fill=_tavex.Fill(*self._fill) if self._fill is not None else None)
        return self._derive(m.measures["size_factor"], m)

    def atoms(self, structure=None, a=None, natoms=None, rounding="closest", element="X", threads=1):
        """The atoms of the crystal structure `structure` inside the solid, as an ase.Atoms in ångström about the
        Wulff point: any built-in of ``--structure`` (sc, bcc, fcc, diamond, hcp, rocksalt, cscl, zincblende,
        fluorite, rutile or "rutile:u=0.305", perovskite) on the particle's cell (its a; a cubic one of another edge
        `a` for the cubic structures), or on its own cell of edge `a` (hcp at the ideal c/a) for a particle without
        a lattice; by default the particle's cell (Particle(cell=...)) or its control file's filling.

        element: the species' symbols in the structure's order (docs/python.md lists it per structure), as a list
            or a comma list ("Na,Cl"); one symbol for a structure of one species; a cell's own names by default.
        natoms: scale every value by one common factor so that the filling holds this many atoms. The factor is
            searched on the fillings of the solid at one common scale (as the command line's --atoms), and among
            the counts those scales reach `rounding` picks: "closest" (ties to the smaller), "above" (the smallest
            count >= natoms) or "below" (the largest <= natoms). Without natoms the solid is filled at its own size.

        ASE's wulff_construction rounds the number of layers of each form separately, so its cluster is such a
        filling only when the rounded layers happen to meet one scale (a lone {100} cube always does); where they do
        not, its cluster is none of these fillings, and this one holds the count the rule above gives.

        The result carries per-atom symbols, arrays "cn" (the neighbours of its first shell) and "site" ("bulk",
        "facet", "edge", "corner", "other"), and info: structure, lattice_constant, factor (the common factor on the
        values), count, surface, dispersion (surface / count), and with natoms: target and rounding. threads:
        threads of the filling (0: every core; the atoms do not depend on it).
        """
        from ase import Atoms
        from ase.data import atomic_numbers

        if rounding not in _ROUNDINGS:
            raise _error(f"rounding '{rounding}': expected closest, above or below", rounding)
        filling, symbols = self._filling(structure, a, element)
        for e in symbols:
            if e not in atomic_numbers:
                raise _error(f"unknown element '{e}' (one of the 118 chemical symbols, or X)", e)
        target = _count(natoms) if natoms is not None else 0
        model = self._filled(filling, target, rounding, threads)
        data = model.atoms
        n = data["count"]
        # The species' symbols: the structure's own names, or `element` for each.
        names = np.array(data["symbols"] or [symbols[0]] * (int(data["species"].max()) + 1 if n else 1))
        out = Atoms(symbols=list(names[data["species"]]), positions=data["positions"], pbc=False)
        out.arrays["cn"] = data["cn"]
        out.arrays["site"] = _SITE_NAMES[data["site"]]
        name = data["structure"] or _KIND_NAMES[filling["fill"].kind if "fill" in filling else 0]
        out.info.update(structure=name, lattice_constant=data["lattice_constant"], factor=data["factor"],
                        count=n, surface=data["surface"], dispersion=data["dispersion"])
        if target:
            out.info.update(target=target, rounding=rounding)
        key = self._fill_key(out.info)
        self._last_fill = (key, model)
        if "structure" in filling:
            self._fills[key] = filling
        return out

    def _filled(self, filling, target, rounding, threads):
        """The model filled as `filling` (from _filling) says, with target > 0 at that atom count."""
        return self._build(natoms=target, rounding=rounding, threads=int(threads), **filling)

    def _refilled(self, key, kind, info):
        """The filling of atoms whose info gives `key` (structure, a, factor, target), rebuilt at its factor."""
        facets = [(t, h, k, l, w * key[2], code) for (t, h, k, l, w, code) in self._facets]
        filling = self._fills.get(key)
        if filling is None and kind is None:
            raise _error(f"atoms: a filling of '{key[0]}' that this particle did not make") from None
        if filling is None:
            c = self._fill[2] if self._fill is not None and kind == 5 else 0.0
            sort = self._fill[3] if self._fill is not None else False
            filling = {"fill": _tavex.Fill(kind, key[1], c, sort)}
        model = self._build(facets=facets, **filling)
        if key[3]:
            model = model.with_size(key[3], key[2])
        return model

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
            model = self._refilled(key, kind, info)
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
            named = model.atoms["symbols"]
            symbols = set(atoms.get_chemical_symbols())
            if not named and len(symbols) > 1:
                raise _error(f"atoms: the atom formats take one element, these atoms have {sorted(symbols)}")
            element = symbols.pop() if symbols and not named else "X"
        elif fmt in ("xyz", "lammps"):
            raise _error(f"{path}: the atom formats need the atoms: write(path, atoms=p.atoms(...))")
        mtl = stem + ".mtl" if fmt == "obj" else ""
        model.write(fmt, path, mtl, os.path.basename(mtl), element, int(threads))

    def __reduce__(self):
        # Pickled by its inputs (for process pools): the construction is repeated, with the same result.
        return (_rebuilt, (self._forms, self._facets, self._lattice, self._point_group, self._title, self._fill,
                           self.factor, self._extra))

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


def _rebuilt(forms, facets, lattice, point_group, title, fill, factor, extra=None):
    p = Particle.__new__(Particle)
    p._set(forms, facets, lattice, point_group, title, fill, None, factor, extra)
    return p


def _cell_text(cell):
    """(text, name) of a cell given as a path or as the text of a POSCAR or extended XYZ file."""
    if isinstance(cell, str) and "\n" in cell:
        return cell, "cell"
    try:
        path = os.fspath(cell)
    except TypeError:
        raise _error(f"cell: {cell!r} is neither a file name nor the text of a cell", cell) from None
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read(), str(path)
    except OSError as e:
        raise _error(f"cell {path}: {e.strerror}", path) from None


def _elements(element):
    """The symbols of `element`: one, a comma list ("Na,Cl") or a sequence of them."""
    if isinstance(element, str):
        return element.split(",")
    try:
        out = list(element)
    except TypeError:
        raise _error(f"element: {element!r} is not a chemical symbol or a list of them", element) from None
    if not out or not all(isinstance(e, str) for e in out):
        raise _error(f"element: {element!r} is not a chemical symbol or a list of them", element)
    return out


_TWINNED_KINDS = ("decahedron", "icosahedron")


class TwinnedParticle(Particle):
    """A five-fold twinned fcc particle by the modified Wulff construction (docs/twinned.md): the command line's
    ``--twinned KIND --twin-energy G --strain-energy W``.

    energies: {form: surface energy} as Particle takes them (S forms of the fcc crystal, expanded by m-3m).
    kind: "decahedron" (five segments about a [110] axis) or "icosahedron" (twenty tetrahedral segments).
    twin_energy: gamma_twin in the unit of the energies (the twin planes lie at gamma_twin / 2 from each segment's
        Wulff point). strain_energy: W, the energy per volume of the strained segments (None: no strain term and no
        verdict on which kind is favoured).
    lattice: no cell ("cubic:1") or a cubic one; point_group: m-3m (the default), another one is refused.

    The measures, vertices, edges and facets are those of the particle's outer surface (the twin boundaries left
    out), its summary() the command line's out.summary.json with the "twinned" member; twinned, segment_count,
    twin_area, energy and strain give that member's numbers. atoms() fills each segment with its own strained fcc
    lattice (structure "fcc" only). Raises InputError or UsageError with the command line's messages.
    """

    __slots__ = ("_twin",)

    def __init__(self, energies, kind, twin_energy=0.0, strain_energy=None, lattice="cubic:1", point_group=None, *,
                 title=""):
        if kind not in _TWINNED_KINDS:
            raise _error(f"unknown twinned particle {kind!r} (known: decahedron, icosahedron)", kind, UsageError)
        twin_energy = _real(twin_energy, "twin_energy")
        strain_energy = None if strain_energy is None else _real(strain_energy, "strain_energy")
        self._twin = (kind, twin_energy, strain_energy)
        super().__init__(energies, lattice, point_group, title=title)

    def _set(self, forms, facets, lattice, point_group, title, fill, model=None, factor=1.0, extra=None):
        if model is None:
            model = _tavex.build_twinned(facets, lattice, point_group, title, *self._twin,
                                         fill=_tavex.Fill(*fill) if fill is not None else None)
        super()._set(forms, facets, lattice, point_group, title, fill, model, factor, extra)

    def _filled(self, filling, target, rounding, threads):
        fill = filling.get("fill")
        if fill is None:
            raise _error("atoms: a twinned particle is filled with fcc (structure 'fcc')", None, UsageError)
        return _tavex.build_twinned(self._facets, self._lattice, self._point_group, self._title, *self._twin,
                                    natoms=target, rounding=rounding, fill=fill, threads=int(threads))

    def _refilled(self, key, kind, info):
        # The size by atom count scales the whole particle (every value and the twin energy) inside the engine:
        # the same count asked for again gives the same particle.
        sort = self._fill[3] if self._fill is not None else False
        return self._filled({"fill": _tavex.Fill(kind, key[1], 0.0, sort)}, key[3], info.get("rounding", "closest"), 1)

    # -- the twinned member of the summary --------------------------------------------------------------------
    @property
    def twinned(self):
        """The summary's "twinned" dict: kind, energies, strain, segments, twin boundaries, ... (docs/twinned.md)."""
        t = self._cache.get("twinned")
        if t is None:
            t = self._cache["twinned"] = json.loads(self._model.summary_json())["twinned"]
        return t

    @property
    def kind(self):
        return self._twin[0]

    @property
    def twin_energy(self):
        return self._twin[1]

    @property
    def strain_energy(self):
        """W as given (None: no strain term)."""
        return self._twin[2]

    @property
    def segment_count(self):
        """5 for a decahedron, 20 for an icosahedron."""
        return len(self.twinned["segments"])

    @property
    def twin_area(self):
        """The twin boundaries' area, each boundary once."""
        return self.twinned["twin_area"]

    @property
    def energy(self):
        """surface, twin, strain (None without strain_energy), total, per_v23 (surface and twin over V^(2/3)),
        single_crystal_per_v23, single_crystal_total and favoured (None without strain_energy)."""
        return self.twinned["energy"]

    @property
    def strain(self):
        """The segments' homogeneous strain: model, axes, stretches, strains, volume_change, largest."""
        return self.twinned["strain"]

    def scaled(self, volume=None, diameter=None, natoms=None, structure=None, a=None, rounding="closest"):
        """Not for a twinned particle: its energies are the values as given, and its size is an atom count, as
        atoms(natoms=...) and summary(atoms) give it."""
        raise _error("scaled: a twinned particle is sized by its atom count: atoms(natoms=...)", None, UsageError)

    def atoms(self, structure="fcc", a=None, natoms=None, rounding="closest", element="X", threads=1):
        """The atoms of the segments' strained fcc lattices of cubic edge `a` (default the lattice's a), each atom of
        a shared twin plane once, as Particle.atoms gives them; natoms sizes the whole particle (the Mackay
        icosahedra of 13, 55, 147, 309, 561 atoms are reached exactly)."""
        return super().atoms(structure, a, natoms, rounding, element, threads)

    def __reduce__(self):
        return (_rebuilt_twinned, (self._twin, self._forms, self._facets, self._lattice, self._point_group,
                                   self._title, self._fill, self.factor))

    def __repr__(self):
        m = self._measures()
        return (f"<tavex.TwinnedParticle: {self.kind} of {self.segment_count} segments, {m['faces']} faces, "
                f"{m['edges']} edges, {m['vertices']} vertices>")


def _rebuilt_twinned(twin, forms, facets, lattice, point_group, title, fill, factor):
    p = TwinnedParticle.__new__(TwinnedParticle)
    p._twin = twin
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
