"""A record's summary is the object out.summary.json holds for the same particle on the command line, token for
token: on every gallery example and on 200 random plane sets."""
import json
import math
import random
import shlex

import pytest

from batchtest import SOURCE, batch, cli, euler_line, family_ws, lines, summary_text, without_size

GALLERY = ["cube", "fcc-nanoparticle", "supported-particle", "atomistic-fcc", "cobalt-particle"]
KINDS = {v: k for k, v in {"sc": 1, "bcc": 2, "fcc": 3, "diamond": 4}.items()}


def values(line):
    """The values of a control file line, before its comment."""
    return line.split()


def gallery_record(name):
    """The gallery example as a record: its facet file's families, its control file's filling, its options."""
    folder = SOURCE / "examples" / name
    control = (folder / "Input_TAVEX.input").read_text().splitlines()
    facet_file = shlex.split(control[1])[0]
    assert values(control[2])[0] == "0", "the examples take w from the facet file"
    rows = (folder / facet_file).read_text().splitlines()
    facets = []
    for row in rows[1:1 + int(values(rows[0])[0])]:
        t, h, k, l, marker, value, _, code = row.split()[:8]
        assert marker == "w"
        facets.append({"hkl": [int(h), int(k), int(l)], "w": float(value), "code": int(code), "type": t})
    record = {"id": name, "facets": facets}
    options = folder / "options"
    # The record's structures are the legacy kinds: an example filled by --structure (hcp cobalt) goes without its
    # atoms, here and in the command line's run of the record.
    by_structure = options.exists() and "--structure" in shlex.split(options.read_text())
    if values(control[3])[0] != "0" and not by_structure:
        record["size"] = {"structure": KINDS[int(values(control[4])[0])], "a": float(values(control[5])[0])}
    if options.exists():
        words = shlex.split(options.read_text())
        for flag, key in (("--lattice", "lattice"), ("--point-group", "point_group")):
            if flag in words:
                record[key] = words[words.index(flag) + 1]
    return record


CUBIC_GROUPS = ["m-3m", "m-3", "432", "-43m", "23"]
CELLS = [("tetragonal:{a},{c}", ["4/mmm", "4/m", "-42m"]), ("hexagonal:{a},{c}", ["6/mmm", "-3m", "6/m", "-6m2"]),
         ("orthorhombic:{a},{b},{c}", ["mmm"]), ("{a},{b},{c},80,95,100", ["-1"])]


def random_record(rng, i):
    def energy():
        return rng.choice([round(rng.uniform(0.8, 2.0), 3), rng.uniform(0.8, 2.0)])

    def hkl(most=3):
        while True:
            v = [rng.randint(-most, most) for _ in range(3)]
            if any(v):
                return v

    record = {"id": i if i % 2 else f"set-{i}"}
    style = rng.choice(["codes", "cubic", "cubic", "cell"])
    lattice = None
    if style == "codes":
        facets = [{"hkl": hkl(), "energy": energy(), "code": rng.choice([-1, 0, 1, 2, 4])}
                  for _ in range(rng.randint(2, 6))]
        facets.append({"hkl": [1, 1, 1], "energy": energy(), "code": -1})
    elif style == "cubic":
        record["point_group"] = rng.choice(CUBIC_GROUPS)
        facets = [{"hkl": [1, 1, 1], "energy": energy()}] + [{"hkl": hkl(), "energy": energy()}
                                                              for _ in range(rng.randint(0, 4))]
        if rng.random() < 0.3:
            lattice = f"cubic:{rng.choice([1, 3.615, 4.08, round(rng.uniform(2, 6), 4)])}"
    else:
        form, groups = rng.choice(CELLS)
        lattice = form.format(a=round(rng.uniform(2.5, 4.5), 3), b=round(rng.uniform(2.5, 4.5), 3),
                              c=round(rng.uniform(3, 6), 3))
        record["point_group"] = rng.choice(groups)
        facets = [{"hkl": [0, 0, 1], "energy": energy()}, {"hkl": [1, 0, 0], "energy": energy()},
                  {"hkl": [0, 1, 0], "energy": energy()}, {"hkl": [1, 1, 1], "energy": energy()}]
        facets += [{"hkl": hkl(2), "energy": energy()} for _ in range(rng.randint(0, 3))]
    if rng.random() < 0.15:
        facets.insert(0, {"hkl": [0, 0, 1], "w": round(rng.uniform(0.0, 0.6), 3), "type": "B"})
    record["facets"] = facets
    if lattice:
        record["lattice"] = lattice
    r = rng.random()
    cubic_or_none = lattice is None or lattice.startswith("cubic:")
    if r < 0.15:
        record["size"] = {"diameter": rng.choice([10, 50.5, rng.uniform(5, 200)])}
    elif r < 0.25:
        record["size"] = {"volume": rng.uniform(100, 1e5)}
    elif r < 0.45 and cubic_or_none:
        structure = rng.choice(list(KINDS.values()))
        size = {"natoms": rng.randint(30, 2500), "structure": structure}
        if lattice is None:
            size["a"] = round(rng.uniform(2.5, 4.5), 3)
        if rng.random() < 0.3:
            size["rounding"] = rng.choice(["closest", "above", "below"])
        record["size"] = size
    elif r < 0.55 and cubic_or_none:
        record["size"] = {"structure": rng.choice(list(KINDS.values()))}
        if lattice is None:
            record["size"]["a"] = round(rng.uniform(0.2, 0.4), 3)
    return record


RANDOM = [random_record(random.Random(2700 + i), i) for i in range(200)]


def check_same(record, line):
    """The output line of `record` against the command line's run of the same particle."""
    out = json.loads(line)
    assert out["id"] == record["id"]
    size = record.get("size") or {}
    if not out["ok"]:
        # The command line builds the same plane set and finds no closed solid in it, or refuses it likewise.
        run = cli(record)
        if run.status == 0:
            assert json.loads(run.summary)["solid"]["closed"] is False, (record, out)
            f, e, v, x = euler_line(run.stdout)
            assert f"F - E + V = {f} - {e} + {v} = {x}, not 2" in out["error"], (record, out)
        else:
            assert out["error"] in run.stderr, (record, out, run.stderr)
        return False
    summary = summary_text(line)
    scaled = "diameter" in size or "volume" in size
    if scaled:
        # The command line has no such size: it runs on the w the batch scaled to.
        run = cli(record, ws=family_ws(summary))
        assert run.status == 0, run.stderr
        assert without_size(summary) == run.summary, record
    else:
        run = cli(record)
        assert run.status == 0, run.stderr
        assert summary == run.summary, record
    solid = json.loads(summary)["solid"]
    if "diameter" in size:
        assert math.isclose(2 * solid["effective_radius"], size["diameter"], rel_tol=1e-12)
    if "volume" in size:
        assert math.isclose(solid["volume"], size["volume"], rel_tol=1e-12)
    if "natoms" in size:
        atoms = json.loads(summary)["atoms"]
        rounding = size.get("rounding", "closest")
        assert atoms["size"]["count"] == atoms["count"]
        assert {"closest": True, "above": atoms["count"] >= size["natoms"],
                "below": atoms["count"] <= size["natoms"]}[rounding], (record, atoms["size"])
    return True


# A rutile cell as ASE writes it (extended XYZ): the record's `cell` holds the text, the command line reads the file.
RUTILE_XYZ = """6
Lattice="4.6 0.0 0.0 0.0 4.6 0.0 0.0 0.0 2.95" Properties=species:S:1:pos:R:3 pbc="T T T"
Ti       0.00000000       0.00000000       0.00000000
Ti       2.30000000       2.30000000       1.47500000
O        1.38000000       1.38000000       0.00000000
O        3.22000000       3.22000000       0.00000000
O        0.92000000       3.68000000       1.47500000
O        3.68000000       0.92000000       1.47500000
"""
HCP = [{"hkl": [0, 0, 1], "energy": 2.0}, {"hkl": [1, 0, 0], "energy": 2.2}, {"hkl": [1, 0, 1], "energy": 2.1}]
OCTAHEDRON = [{"hkl": [1, 1, 1], "energy": 1.0}, {"hkl": [1, 0, 0], "energy": 1.15}]
# The crystal structures, the cell text, the interface energy and the energy unit, each against the command line's
# --structure, --element, --cell, --atoms, --interface-energy and --energy-unit.
STRUCTURE_CASES = [
    ("hcp Co", {"facets": HCP, "lattice": "hexagonal:2.507,4.069", "point_group": "6/mmm",
                "size": {"structure": "hcp", "element": "Co"}}),
    ("hcp Co natoms", {"facets": HCP, "lattice": "hexagonal:2.507,4.069", "point_group": "6/mmm",
                       "size": {"structure": "hcp", "element": "Co", "natoms": 700, "rounding": "above"}}),
    ("rocksalt", {"facets": OCTAHEDRON, "point_group": "m-3m",
                  "size": {"structure": "rocksalt", "a": 1.41, "element": ["Na", "Cl"], "natoms": 900}}),
    ("rutile cell", {"facets": [{"hkl": [1, 1, 0], "energy": 10.0}, {"hkl": [0, 0, 1], "energy": 14.0},
                                {"hkl": [1, 0, 1], "energy": 12.0}],
                     "point_group": "4/mmm", "cell": RUTILE_XYZ, "size": {"element": "Ti,O"}}),
    ("interface energy", {"facets": OCTAHEDRON + [{"hkl": [0, 0, 1], "w": 0.0, "type": "B"}], "point_group": "m-3m",
                          "interface_energy": -0.4}),
    ("energy unit", {"facets": OCTAHEDRON, "point_group": "m-3m", "energy_unit": "J/m2",
                     "size": {"structure": "fcc", "a": 0.3, "element": "Au"}}),
    ("fcc two species", {"facets": OCTAHEDRON, "point_group": "m-3m", "energy_unit": "eV/A2",
                         "size": {"structure": "cscl", "a": 0.25, "element": "Cs,Cl"}}),
]


@pytest.mark.parametrize("case", STRUCTURE_CASES, ids=[c[0] for c in STRUCTURE_CASES])
def test_structures(case):
    name, fields = case
    record = {"id": name, **fields}
    proc = batch([record])
    out = lines(proc)
    assert proc.returncode == 0, out
    assert check_same(record, out[0])
    summary = json.loads(summary_text(out[0]))
    species = (summary["atoms"] or {}).get("species") or []
    element = (record.get("size") or {}).get("element")
    if element and ("," in element or isinstance(element, list)):
        names = element.split(",") if isinstance(element, str) else element
        assert [s["symbol"] for s in species] == names and all(s["count"] > 0 for s in species), species


@pytest.mark.parametrize("name", GALLERY)
def test_gallery_example(name):
    record = gallery_record(name)
    proc = batch([record])
    assert proc.returncode == 0, proc.stdout
    assert check_same(record, lines(proc)[0])


def test_random_sets():
    proc = batch(RANDOM, "--threads", "8")
    out = lines(proc)
    assert len(out) == len(RANDOM)
    ok = [check_same(record, line) for record, line in zip(RANDOM, out)]
    # The sets are mostly bounded, with every kind of size among them.
    assert sum(ok) >= 150, sum(ok)
    assert proc.returncode == (0 if all(ok) else 1)
    for key in ("diameter", "volume", "natoms", "structure"):
        assert sum(1 for r, good in zip(RANDOM, ok) if good and key in (r.get("size") or {})) >= 5, key


GOLD_TWINNED = [{"hkl": [1, 1, 1], "energy": 1.283}, {"hkl": [1, 0, 0], "energy": 1.627},
                {"hkl": [1, 1, 0], "energy": 1.700}]
# Twinned records: the summary with its twinned member is the command line's --twinned run's, token for token.
TWINNED = [
    {"id": "dh", "facets": GOLD_TWINNED, "twinned": {"kind": "decahedron", "twin_energy": 0.015}},
    {"id": "ih", "facets": GOLD_TWINNED, "lattice": "cubic:4.08",
     "twinned": {"kind": "icosahedron", "twin_energy": 0.015, "strain_energy": 0.06667}},
    {"id": "dh-atoms", "facets": GOLD_TWINNED, "point_group": "m-3m",
     "size": {"natoms": 800, "structure": "fcc", "a": 4.08},
     "twinned": {"kind": "decahedron", "twin_energy": 0.015, "strain_energy": 0.001726}},
    {"id": "ih-147", "facets": [{"hkl": [1, 1, 1], "energy": 1.0}], "size": {"natoms": 147, "structure": "fcc", "a": 4.08},
     "twinned": {"kind": "icosahedron"}},
]


@pytest.mark.parametrize("record", TWINNED, ids=[r["id"] for r in TWINNED])
def test_twinned_record(record):
    proc = batch([record])
    assert proc.returncode == 0, proc.stdout
    assert check_same(record, lines(proc)[0])
    summary = json.loads(summary_text(lines(proc)[0]))
    twinned = summary["twinned"]
    assert twinned["kind"] == record["twinned"]["kind"]
    assert len(twinned["segments"]) == {"decahedron": 5, "icosahedron": 20}[twinned["kind"]]
    if record["id"] == "ih-147":
        assert summary["atoms"]["count"] == 147  # a Mackay icosahedron

