"""Bad records: each gives its ok: false line with the command line's message for the same input, and the stream
goes on."""
import json
import re
import os
import pathlib

import pytest

from batchtest import batch, cli, euler_line, jsonl, lines

GOLD = [{"hkl": [1, 1, 1], "energy": 1.283}, {"hkl": [1, 0, 0], "energy": 1.627}]
GOOD = {"id": "good", "facets": GOLD, "point_group": "m-3m"}


def record(**fields):
    r = {"id": "bad", "facets": GOLD, "point_group": "m-3m"}
    r.update(fields)
    return {k: v for k, v in r.items() if v is not None}


DH = {"kind": "decahedron"}
OPEN_BOX = [{"hkl": h, "w": 1.0} for h in ([1, 0, 0], [-1, 0, 0], [0, 1, 0], [0, -1, 0], [0, 0, 1])]

# (name, line, the command line's run of the same input or None, what the message must say)
# The command line's message is compared from its text after the facet file's name (the batch has none).
CASES = [
    ("not JSON", '{"id": 1, "facets": [', None, "the record is not JSON: "),
    ("not an object", "[1, 2, 3]", None, "not a JSON object"),
    ("empty line", "", None, "the line is empty"),
    ("missing facets", json.dumps({"id": "bad", "point_group": "m-3m"}), None, "the record has no facets"),
    ("unknown key", json.dumps(record(colour="gold")), None, "unknown key \"colour\""),
    ("zero index", json.dumps(record(facets=[{"hkl": [0, 0, 0], "energy": 1.0}])),
     {"facets": [{"hkl": [0, 0, 0], "energy": 1.0}]}, "the indices (0 0 0) name no plane"),
    ("index too large", json.dumps(record(facets=[{"hkl": [40000, 1, 1], "energy": 1.0}])),
     {"facets": [{"hkl": [40000, 1, 1], "energy": 1.0}]}, "is too large (at most 32767 in magnitude)"),
    ("negative value", json.dumps(record(facets=[GOLD[0], {"hkl": [1, 0, 0], "energy": -1.627}])),
     {"facets": [GOLD[0], {"hkl": [1, 0, 0], "energy": -1.627}], "point_group": "m-3m"}, "is negative"),
    ("not finite", '{"id": "bad", "facets": [{"hkl": [1, 1, 1], "energy": 1e999}]}', None, "not a finite double"),
    ("planes not finite", json.dumps(record(facets=[{"hkl": [1, 1, 1], "energy": 1e307}])),
     {"facets": [{"hkl": [1, 1, 1], "energy": 1e307}], "point_group": "m-3m"}, "would not be finite numbers"),
    ("unknown point group", json.dumps(record(point_group="m-4m")),
     {"facets": GOLD, "point_group": "m-4m"}, "unknown symbol"),
    ("group off the cell", json.dumps(record(point_group="6/mmm", lattice="cubic:4.08")),
     {"facets": GOLD, "point_group": "6/mmm", "lattice": "cubic:4.08"}, "6/mmm"),
    ("bad code", json.dumps(record(facets=[{"hkl": [1, 1, 1], "energy": 1.0, "code": 3}], point_group=None)),
     {"facets": [{"hkl": [1, 1, 1], "energy": 1.0, "code": 3}]}, "the multiplicity code 3 is not one of"),
    ("huge atom count", json.dumps(record(size={"natoms": 10 ** 10, "structure": "fcc", "a": 4.08})),
     {"facets": GOLD, "point_group": "m-3m", "size": {"natoms": 10 ** 10, "structure": "fcc", "a": 4.08}},
     "at most 2000000000 atoms"),
    ("huge diameter", json.dumps(record(size={"diameter": 1e300})), None, "is not a positive finite number"),
    ("huge filling", json.dumps(record(size={"diameter": 1e5, "structure": "fcc", "a": 4.08})), None,
     "more than the 2000000000 a particle may have"),
    ("two sizes", json.dumps(record(size={"diameter": 10, "volume": 100})), None, "give one size"),
    ("unknown structure", json.dumps(record(size={"natoms": 100, "structure": "wurtzite", "a": 3.0})),
     {"facets": GOLD, "point_group": "m-3m", "size": {"natoms": 100, "structure": "wurtzite", "a": 3.0}},
     "unknown structure 'wurtzite'"),
    ("species count", json.dumps(record(size={"structure": "rocksalt", "a": 5.64, "element": "Na"})), None,
     "species"),
    ("unknown element", json.dumps(record(size={"structure": "rocksalt", "a": 5.64, "element": ["Na", "Qq"]})), None,
     "unknown element 'Qq'"),
    ("bad cell", json.dumps(record(cell="not a cell\n")), None, "cell"),
    ("interface without base", json.dumps(record(interface_energy=0.2)), None, "B"),
    ("unknown energy unit", json.dumps(record(energy_unit="kcal")), None, "energy_unit must be"),
    ("sites without atoms", json.dumps(record(sites=True)), None, "sites need the atoms"),
    ("xyz without atoms", json.dumps(record(export={"dir": "exports", "formats": ["xyz"]})), None,
     "export xyz needs the atoms"),
    ("unknown format", json.dumps(record(export={"dir": "exports", "formats": ["ply"]})), None,
     "unknown export format \"ply\""),
    # A twinned particle is an fcc crystal, refused otherwise in the command line's words.
    ("twinned on a hexagonal cell", json.dumps(record(twinned=DH, lattice="hexagonal:2.9,4.7", point_group=None)),
     {"facets": GOLD, "lattice": "hexagonal:2.9,4.7", "twinned": DH}, "must be cubic"),
    ("twinned by another group", json.dumps(record(twinned=DH, point_group="432")),
     {"facets": GOLD, "point_group": "432", "twinned": DH}, "point group m-3m"),
    ("twinned bcc filling", json.dumps(record(twinned=DH, size={"structure": "bcc", "a": 3.0})),
     {"facets": GOLD, "point_group": "m-3m", "size": {"structure": "bcc", "a": 3.0}, "twinned": DH}, "not kind 2"),
    ("twinned with a base", json.dumps(record(twinned=DH, facets=GOLD + [{"hkl": [0, 0, 1], "w": 0.5, "type": "B"}])),
     {"facets": GOLD + [{"hkl": [0, 0, 1], "w": 0.5, "type": "B"}], "point_group": "m-3m", "twinned": DH},
     "no base facet"),
    ("twinned kind", json.dumps(record(twinned={"kind": "cube"})), None, "unknown twinned particle \"cube\""),
    ("twinned key", json.dumps(record(twinned={"kind": "decahedron", "gamma": 1})), None,
     "twinned: unknown key \"gamma\""),
    ("twinned negative energy", json.dumps(record(twinned={"kind": "decahedron", "twin_energy": -1})), None,
     "at least 0"),
    ("twinned by diameter", json.dumps(record(twinned=DH, size={"diameter": 50})), None,
     "sized by its atom count only"),
    ("twinned with an energy unit", json.dumps(record(twinned=DH, energy_unit="J/m2")), None,
     "takes no energy unit"),
]


@pytest.fixture(scope="module")
def run(tmp_path_factory):
    """Every bad record between two good ones, one stream."""
    work = tmp_path_factory.mktemp("records")
    text = "".join(json.dumps(GOOD) + "\n" + line + "\n" for _, line, _, _ in CASES) + json.dumps(GOOD) + "\n"
    proc = batch(None, "--threads", "4", text=text, cwd=work)
    return proc, [json.loads(l) for l in lines(proc)], work


def test_the_stream_goes_on(run):
    proc, out, work = run
    assert list(work.iterdir()) == [], "a failed record writes nothing"
    assert proc.returncode == 1
    assert len(out) == 2 * len(CASES) + 1
    assert all(o == out[0] and o["ok"] and o["id"] == "good" for o in out[0::2])
    for i, o in enumerate(out[1::2]):
        assert o["ok"] is False and o["line"] == 2 * i + 2, o
        assert set(o) == {"id", "ok", "error", "line"}


@pytest.mark.parametrize("case", CASES, ids=[c[0] for c in CASES])
def test_bad_record(run, case):
    name, line, same, says = case
    out = run[1][1 + 2 * CASES.index(case)]
    assert out["ok"] is False
    assert says in out["error"], out
    if same is not None:
        # The command line refuses the same input; where it says why in one line (not in its legacy dialogue on
        # standard output), the batch says the same.
        c = cli(same)
        assert c.status in (1, 2), c.stdout
        said = [l for l in c.stderr.strip().splitlines() if not l.startswith("Try 'tavex")]
        if said:
            # "STOP f.facets, line 3: family 2: ...", "tavex: f.facets, line 2: ...", "tavex: --point-group ...": the
            # batch names the family without the file's line
            message = re.sub(r"^(STOP |tavex: )(f\.facets, line \d+: )?", "", said[-1])
            assert out["error"].endswith(message), (out["error"], c.stderr)
        else:
            assert name in ("zero index", "negative value", "bad code"), c.stdout
    if out["id"] is not None:
        assert out["id"] == "bad"


@pytest.mark.parametrize("facets", [OPEN_BOX, OPEN_BOX[:1]], ids=["open", "empty"])
def test_unbounded_set(facets):
    """A plane set that bounds no solid fails with the command line's Euler check."""
    proc = batch([{"id": "open", "facets": facets}, GOOD])
    assert proc.returncode == 1
    bad, good = (json.loads(l) for l in lines(proc))
    assert good["ok"] and not bad["ok"]
    c = cli({"facets": facets})
    assert c.status == 0 and "Is your solid closed ??? CHECK IT" in c.stdout
    f, e, v, x = euler_line(c.stdout)
    assert f"F - E + V = {f} - {e} + {v} = {x}, not 2" in bad["error"]
    assert "Is your solid closed ??? CHECK IT" in bad["error"]
    # and where it is open, as the command line's note says
    note = next((l for l in c.stderr.splitlines() if l.startswith("tavex: note: the planes leave")), None)
    assert note is not None, c.stderr
    assert note[len("tavex: note: "):] in bad["error"], (note, bad["error"])


@pytest.mark.parametrize("bad_id", ["../escape", "a/b", "..", "", ".", "x\ny", ["list"], 1.5],
                         ids=["dotdot", "slash", "parent", "empty", "dot", "newline", "list", "real"])
def test_id_escaping_the_export_directory(tmp_path, bad_id):
    r = {"id": bad_id, "facets": GOLD, "point_group": "m-3m", "export": {"dir": "exports", "formats": ["stl"]}}
    proc = batch([r, GOOD], cwd=tmp_path)
    bad, good = (json.loads(l) for l in lines(proc))
    assert not bad["ok"] and bad["id"] == bad_id and "export" in bad["error"], bad
    assert good["ok"]
    assert sorted(p.name for p in tmp_path.rglob("*")) == [], "nothing written anywhere"


def test_a_record_of_10_mb(tmp_path):
    """A record of 10 MB is refused without being held; its neighbours are computed."""
    huge = json.dumps({"id": "huge", "facets": GOLD, "point_group": "m-3m", "note": "x" * (10 << 20)})
    proc = batch(None, text=jsonl([GOOD, huge, GOOD]))
    out = [json.loads(l) for l in lines(proc)]
    assert [o["ok"] for o in out] == [True, False, True]
    assert out[1] == {"id": None, "ok": False, "error": "the record is longer than 1 MiB", "line": 2}
    # The longest line taken is 1 MiB: one just under it is read (and fails on its unknown key only).
    pad = (1 << 20) - len(json.dumps({"id": "edge", "facets": GOLD, "note": ""}))
    edge = json.dumps({"id": "edge", "facets": GOLD, "note": "y" * pad})
    assert len(edge) == 1 << 20
    o = json.loads(lines(batch(None, text=edge + "\n"))[0])
    assert o["id"] == "edge" and "unknown key \"note\"" in o["error"]
    o = json.loads(lines(batch(None, text=edge + "z\n"))[0])
    assert o["id"] is None and "longer than 1 MiB" in o["error"]


def test_exit_statuses(tmp_path):
    assert batch([GOOD, GOOD]).returncode == 0
    assert batch([]).returncode == 0 and batch([]).stdout == b""
    missing = batch(None, str(tmp_path / "none.jsonl"), text="")
    assert missing.returncode == 2 and b"none.jsonl: No such file or directory" in missing.stderr
    assert missing.stdout == b""
    folder = batch(None, str(tmp_path), text="")
    assert folder.returncode == 2 and b"Is a directory" in folder.stderr
    usage = batch(None, "--shard", "3/3", text="")
    assert usage.returncode == 2 and b"Try 'tavex batch --help'." in usage.stderr
    unwritable = batch([GOOD], "-o", str(tmp_path / "no-such-dir" / "out.jsonl"))
    assert unwritable.returncode == 2 and b"no-such-dir" in unwritable.stderr
    assert os.listdir(tmp_path) == []


def test_output_file_is_atomic(tmp_path):
    out = tmp_path / "out.jsonl"
    out.write_text("old\n")
    # Input that cannot be read: the old output stays, and no temporary is left beside it.
    proc = batch(None, str(tmp_path), "-o", str(out), text="")
    assert proc.returncode == 2
    assert out.read_text() == "old\n" and sorted(os.listdir(tmp_path)) == ["out.jsonl"]
    src = tmp_path / "in.jsonl"
    src.write_text(jsonl([GOOD, "nope"]))
    proc = batch(None, str(src), "-o", str(out), text="")
    assert proc.returncode == 1 and proc.stdout == b""
    assert [json.loads(l)["ok"] for l in out.read_text().splitlines()] == [True, False]
    assert sorted(os.listdir(tmp_path)) == ["in.jsonl", "out.jsonl"]


def test_fields(tmp_path):
    """Each field's forms: energy and w are one number, code applies without a group, type B is one base plane,
    null is absent, a cell carries the Miller indices."""
    def summary(r):
        o = json.loads(lines(batch([r]))[0])
        assert o["ok"], o
        return o["summary"]

    by_energy = summary({"facets": [{"hkl": [1, 1, 1], "energy": 1.0}], "point_group": "m-3m"})
    by_w = summary({"facets": [{"hkl": [1, 1, 1], "w": 1.0}], "point_group": "m-3m", "lattice": None})
    assert by_energy == by_w
    by_code = summary({"facets": [{"hkl": [1, 1, 1], "w": 1.0, "code": -1}]})
    assert by_code["solid"] == by_energy["solid"] and by_code["crystal"] is None
    based = summary({"facets": [{"hkl": [0, 0, 1], "w": 0.3, "type": "B"}, {"hkl": [1, 1, 1], "w": 1.0}],
                     "point_group": "m-3m"})
    assert based["families"][0]["planes"] == 1 and based["base"]["plane"] == 1
    cell = summary({"facets": [{"hkl": [0, 0, 1], "w": 1.0}, {"hkl": [1, 0, 0], "w": 1.1}], "point_group": "6/mmm",
                    "lattice": "hexagonal:2.507,4.069"})
    assert cell["crystal"]["lattice"]["hexagonal"] is True and cell["families"][1]["label"] == "(1 0 -1 0)"
    atoms = summary({"facets": GOLD, "point_group": "m-3m", "lattice": "cubic:4.08",
                     "size": {"natoms": 500, "structure": "fcc", "rounding": "above"}})
    assert atoms["atoms"]["count"] >= 500 and atoms["atoms"]["lattice_constant"] == 4.08
    assert "sites" in atoms["atoms"]
    sized = {"facets": GOLD, "point_group": "m-3m", "size": {"natoms": 500, "structure": "fcc", "a": 4.08}}
    plain, with_sites = summary({**sized, "sites": False}), summary(sized)
    assert "sites" not in plain["atoms"] and "sites" in with_sites["atoms"]
    assert plain["atoms"]["count"] == with_sites["atoms"]["count"]
    mismatch = json.loads(lines(batch([{"facets": GOLD, "lattice": "cubic:4.08",
                                        "size": {"structure": "fcc", "a": 4.0}}]))[0])
    assert "differs from the lattice's a 4.08" in mismatch["error"]
