"""What the module's tests share: the module CMake built (build/python, from TAVEX_PYTHONPATH), the command line
(TAVEX_BINARY) run on input files the tests write, and a few particles."""
import json
import os
import subprocess
import sys

import pytest

sys.path.insert(0, os.environ.get("TAVEX_PYTHONPATH", os.path.join(os.path.dirname(__file__), "..", "..", "build",
                                                                   "python")))

import tavex  # noqa: E402

BINARY = os.environ.get("TAVEX_BINARY", os.path.join(os.path.dirname(__file__), "..", "..", "build", "tavex"))
SOURCE_DIR = os.environ.get("TAVEX_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))

# The gold particle of examples/fcc-nanoparticle: {111} and {100} surface energies (J/m^2), fcc a = 4.08.
GOLD = {(1, 1, 1): 1.283, (1, 0, 0): 1.627}
# The cells and forms of the crystal tests: hcp cobalt (four-index forms) and rutile.
COBALT = dict(energies={(0, 0, 0, 1): 1.0, (1, 0, -1, 0): 1.1, (1, 0, -1, 1): 1.05}, lattice="hexagonal:2.507,4.069")
RUTILE = dict(energies={(1, 1, 0): 1.0, (1, 0, 0): 1.1, (1, 0, 1): 1.05, (0, 0, 1): 0.9}, lattice="tetragonal:4.594,2.959")


def family_line(kind, hkl, w, code=1):
    return f"{kind} {hkl[0]} {hkl[1]} {hkl[2]} w {w!r} x {code}"


class CommandLine:
    """Runs the command line's legacy run in a directory of its own, on a control file and a facet file."""

    def __init__(self, root):
        self.root = root
        self.runs = 0

    def run(self, families, args=(), title="python test", mode=0, factor=1.0, fill=0, kind=3, a=1.0, sort=0,
            exports=("json",)):
        """families: facet file lines. Returns the run's directory."""
        self.runs += 1
        d = self.root / f"run{self.runs}"
        d.mkdir()
        (d / "p.facets").write_text(f"{len(families)}\n" + "\n".join(families) + "\n")
        (d / "Input_TAVEX.input").write_text(
            f"{title}\n'p.facets'\n{mode} {factor!r}\n{fill}\n{kind}\n{a!r}\n{sort}\n2\n")
        r = subprocess.run([BINARY, "-C", str(d), "--threads", "1", "--no-scratch", "--export", ",".join(exports),
                            *args], capture_output=True, text=True)
        assert r.returncode == 0, r.stderr
        return d

    def summary(self, *args, **kw):
        return json.loads((self.run(*args, **kw) / "out.summary.json").read_text())


@pytest.fixture
def cli(tmp_path):
    return CommandLine(tmp_path)


def gold_lines(energies=GOLD):
    return [family_line("S", hkl, w) for hkl, w in energies.items()]
