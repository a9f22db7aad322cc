"""The stream: the same output for any thread count, input order or as done, shards by line, bounded memory
however long the input, progress only on a terminal, nothing written but what a record asks for."""
import json
import os
import pathlib
import pty
import random
import select
import subprocess
import time

import pytest

from batchtest import SANITIZED, TAVEX, batch, cli, jsonl, lines

GOLD = [{"hkl": [1, 1, 1], "energy": 1.283}, {"hkl": [1, 0, 0], "energy": 1.627}]


def mixed(n, seed=27):
    """n records: mostly particles of every kind, some failing, one slow one early (a big filling)."""
    rng = random.Random(seed)
    out = []
    for i in range(n):
        r = rng.random()
        facets = [{"hkl": [1, 1, 1], "energy": round(rng.uniform(1.0, 1.5), 4)},
                  {"hkl": [1, 0, 0], "energy": round(rng.uniform(1.1, 1.7), 4)},
                  {"hkl": [1, 1, 0], "energy": round(rng.uniform(1.2, 1.9), 4)}]
        rec = {"id": f"r{i}", "facets": facets, "point_group": "m-3m"}
        if i == 3:
            rec["size"] = {"natoms": 200000, "structure": "fcc", "a": 4.08}
        elif r < 0.1:
            rec["facets"] = [{"hkl": [1, 1, 1], "energy": -1}]
        elif r < 0.15:
            out.append("{not json")
            continue
        elif r < 0.25:
            rec["size"] = {"natoms": rng.randint(100, 3000), "structure": "fcc", "a": 4.08}
        out.append(rec)
    return out


@pytest.fixture(scope="module")
def reference():
    records = mixed(400)
    proc = batch(records, "--threads", "1")
    assert proc.returncode == 1
    return records, proc.stdout.decode()


@pytest.mark.parametrize("threads", ["2", "8", "15"])
def test_any_thread_count_gives_the_same_bytes(reference, threads):
    records, one = reference
    assert batch(records, "--threads", threads).stdout.decode() == one


def test_lines_in_input_order(reference):
    records, one = reference
    out = [json.loads(l) for l in one.splitlines()]
    assert len(out) == len(records)
    for i, (r, o) in enumerate(zip(records, out)):
        if isinstance(r, str):
            assert o["id"] is None and o["line"] == i + 1
        else:
            assert o["id"] == r["id"]
            assert o["ok"] == (r["facets"][0]["energy"] > 0), o
            if not o["ok"]:
                assert o["line"] == i + 1


def test_unordered_gives_the_same_lines_as_they_are_done(reference):
    records, one = reference
    out = batch(records, "--threads", "8", "--unordered").stdout.decode()
    assert sorted(out.splitlines()) == sorted(one.splitlines())
    # The slow record (line 4) does not hold back the ones after it.
    assert json.loads(one.splitlines()[3])["summary"]["atoms"]["count"] > 100000
    assert out.splitlines().index(one.splitlines()[3]) > 100


@pytest.mark.parametrize("count", [1, 3, 7])
def test_shards_cover_the_input_once(reference, count):
    records, one = reference
    shards = [lines(batch(records, "--shard", f"{i}/{count}", "--threads", "4")) for i in range(count)]
    merged = [shards[(k) % count][k // count] for k in range(len(records))]
    assert merged == one.splitlines()
    assert sum(len(s) for s in shards) == len(records)


def test_first_line_numbers_a_piece(reference):
    records, one = reference
    piece = batch(records[100:200], "--first-line", "101").stdout.decode().splitlines()
    assert piece == one.splitlines()[100:200]
    # A shard of a piece keeps the whole file's lines.
    shard = batch(records[100:200], "--first-line", "101", "--shard", "1/4").stdout.decode().splitlines()
    assert shard == [one.splitlines()[k] for k in range(100, 200) if k % 4 == 1]


def test_input_file_and_dash(tmp_path, reference):
    records, one = reference
    src = tmp_path / "in.jsonl"
    src.write_text(jsonl(records))
    assert subprocess.run([TAVEX, "batch", str(src)], capture_output=True).stdout.decode() == one
    assert subprocess.run([TAVEX, "batch", "-"], input=src.read_bytes(), capture_output=True).stdout.decode() == one
    subprocess.run([TAVEX, "batch", str(src), "-o", str(tmp_path / "out.jsonl")], check=False)
    assert (tmp_path / "out.jsonl").read_text() == one


def test_progress_only_on_a_terminal(tmp_path):
    records = [{"id": i, "facets": GOLD, "point_group": "m-3m"} for i in range(60)] + ["bad"]
    quiet = batch(records, "--threads", "2")
    assert quiet.returncode == 1 and quiet.stderr == b""
    # On a terminal: once a second, records done, records per second and failures; the last line stays. The
    # records come in over three seconds, so that the run lasts that long however fast they are.
    master, slave = pty.openpty()
    proc = subprocess.Popen([TAVEX, "batch", "--threads", "2", "-o", str(tmp_path / "out.jsonl")],
                            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=slave)
    os.close(slave)
    for part in range(6):
        proc.stdin.write(jsonl(records[part * 10:part * 10 + 10]).encode())
        proc.stdin.flush()
        time.sleep(0.5)
    proc.stdin.write(jsonl(records[60:]).encode())
    proc.stdin.close()
    seen = b""
    while select.select([master], [], [], 60)[0]:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the terminal's other end closed
            break
        if not chunk:
            break
        seen += chunk
    assert proc.wait(60) == 1
    os.close(master)
    text = seen.decode()
    updates = [u.strip() for u in text.replace("\r\n", "\r").split("\r") if u.strip()]
    assert len(updates) >= 3, text
    assert all(u.startswith("tavex batch: ") and " per second, " in u for u in updates), text
    assert updates[-1].startswith("tavex batch: 61 records, ") and updates[-1].endswith(" 1 failed"), text
    assert text.endswith("\n")
    assert (tmp_path / "out.jsonl").read_text().count("\n") == 61


def test_nothing_written_but_the_exports(tmp_path):
    work = tmp_path / "work"
    work.mkdir()
    stem = "gold particle-1"
    records = [{"id": "au", "facets": GOLD, "point_group": "m-3m"},
               {"id": stem, "facets": GOLD, "point_group": "m-3m",
                "export": {"dir": "shapes/au", "formats": ["stl", "vtk", "geo", "json"]}},
               {"id": 7, "facets": GOLD, "point_group": "m-3m", "export": {"dir": "shapes/au", "formats": ["obj"]}},
               {"id": "atoms", "facets": GOLD, "point_group": "m-3m",
                "size": {"natoms": 500, "structure": "fcc", "a": 4.08, "element": "Au"},
                "export": {"dir": "shapes/au", "formats": ["all"]}}]
    proc = batch(records, cwd=work)
    assert proc.returncode == 0, proc.stdout
    # `all` as the command line takes it: what applies, the page when this build has it.
    atoms = cli(records[3], extra=["--export", "all", "--element", "Au"])
    assert atoms.status == 0, atoms.stderr
    page = ["atoms.html"] if "out.view.html" in atoms.files else []
    names = [f"{stem}.{e}" for e in ("stl", "vtk", "geo", "json")] + ["7.obj", "7.mtl"] + page
    names += [f"atoms.{e}" for e in ("stl", "obj", "mtl", "vtk", "geo", "json", "xyz", "lmp")]
    got = sorted(str(p.relative_to(work)) for p in work.rglob("*") if p.is_file())
    assert got == sorted(f"shapes/au/{n}" for n in names)
    # Each file holds the bytes the command line writes for the same particle (as out.*); the OBJ names its own
    # material file.
    shapes = work / "shapes" / "au"
    shape = cli(records[1], extra=["--export", "stl,vtk,geo,obj"])
    for ext, name in (("stl", "out.solid.stl"), ("vtk", "out.solid.vtk"), ("geo", "out.solid.geo"),
                      ("json", "out.summary.json")):
        assert (shapes / f"{stem}.{ext}").read_bytes() == shape.files[name], ext
    obj = (shapes / "7.obj").read_text()
    assert "mtllib 7.mtl" in obj.splitlines()[:3]
    assert obj.replace("mtllib 7.mtl", "mtllib out.solid.mtl").encode() == shape.files["out.solid.obj"]
    assert (shapes / "7.mtl").read_bytes() == shape.files["out.solid.mtl"]
    for ext, name in (("xyz", "out.atoms.xyz"), ("lmp", "out.atoms.lmp"), ("html", "out.view.html"),
                      ("json", "out.summary.json")):
        if name in atoms.files:
            assert (shapes / f"atoms.{ext}").read_bytes() == atoms.files[name], ext
    # assimp finds the material file the OBJ names.
    info = subprocess.run(["assimp", "info", str(shapes / "7.obj")], capture_output=True, text=True, timeout=120)
    assert info.returncode == 0, info.stderr
    materials = [l for l in info.stdout.splitlines() if l.strip().startswith("Materials:")]
    assert materials and int(materials[0].split()[-1]) >= 2, info.stdout


def test_twinned_exports_are_the_command_lines(tmp_path):
    """A twinned record's files by its id hold the bytes of the command line's --twinned run (the gmsh geometry with
    a volume per segment, the summary and the page with the twinned member, the atoms of the segments)."""
    record = {"id": "dh", "facets": GOLD + [{"hkl": [1, 1, 0], "energy": 1.7}],
              "size": {"natoms": 300, "structure": "fcc", "a": 4.08, "element": "Au"},
              "twinned": {"kind": "decahedron", "twin_energy": 0.015},
              "export": {"dir": "out", "formats": ["all"]}}
    proc = batch([record], cwd=tmp_path)
    assert proc.returncode == 0, proc.stdout
    run = cli(record, extra=["--export", "all", "--element", "Au"])
    assert run.status == 0, run.stderr
    files = {"stl": "out.solid.stl", "obj": "out.solid.obj", "mtl": "out.solid.mtl", "vtk": "out.solid.vtk",
             "geo": "out.solid.geo", "json": "out.summary.json", "xyz": "out.atoms.xyz", "lmp": "out.atoms.lmp",
             "html": "out.view.html"}
    files = {ext: name for ext, name in files.items() if name in run.files}
    assert sorted(p.name for p in (tmp_path / "out").iterdir()) == sorted(f"dh.{ext}" for ext in files)
    for ext, name in files.items():
        got = (tmp_path / "out" / f"dh.{ext}").read_bytes()
        if ext == "obj":
            got = got.replace(b"mtllib dh.mtl", b"mtllib out.solid.mtl")
        assert got == run.files[name], ext
    assert b'"segment 5"' in run.files["out.solid.geo"] and b'"twinned"' in run.files["out.summary.json"]


def peak_rss_mib(args, feed, scratch):
    """Runs tavex batch ARGS with `feed(pipe)` writing its input; returns (status, peak resident MiB). GNU time
    reports the peak of the process it starts (not of the interpreter it was forked from)."""
    report = scratch / "peak"
    proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", str(report), TAVEX, "batch", *args],
                            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
    feed(proc.stdin)
    proc.stdin.close()
    return proc.wait(600), int(report.read_text().split()[-1]) / 1024


@pytest.mark.skipif(SANITIZED, reason="the sanitizers' shadow memory is not the program's")
def test_memory_stays_flat(tmp_path):
    one = (json.dumps({"id": 0, "facets": GOLD + [{"hkl": [1, 1, 0], "energy": 1.8}], "point_group": "m-3m"})
           + "\n").encode()

    def records(n):
        return lambda pipe: [pipe.write(one * 1000) for _ in range(n // 1000)]

    status, short = peak_rss_mib(["--threads", "4"], records(2000), tmp_path)
    assert status == 0
    status, long = peak_rss_mib(["--threads", "4"], records(40000), tmp_path)
    assert status == 0
    assert long < 64 and long < short + 8, (short, long)
    # A line of 200 MB is skipped as it streams in, never held.
    status, huge = peak_rss_mib(["--threads", "4"], lambda pipe: [pipe.write(b"x" * (1 << 20)) for _ in range(200)],
                                tmp_path)
    assert status == 1 and huge < 16, huge
