"""Shared pieces of the front-door tests: the binary under test (TAVEX), the source tree (TAVEX_SOURCE_DIR), runs
of the binary, and the README's command blocks run as a new user runs them, in a copy of the repository's inputs."""
import json
import locale
import os
import re
import resource
import shutil
import subprocess
from pathlib import Path

import pytest

TAVEX = os.environ.get("TAVEX", "")
SOURCE = Path(os.environ.get("TAVEX_SOURCE_DIR", Path(__file__).resolve().parents[2]))
EXAMPLES = SOURCE / "examples"
EXAMPLE_INPUT = re.compile(r"^(Input_TAVEX\.input|options|README\.md|.*\.facets)$")


def run(args, cwd, stdin="", check=True):
    """tavex ARGS in cwd; returns the CompletedProcess (text)."""
    p = subprocess.run([TAVEX] + [str(a) for a in args], cwd=cwd, input=stdin, capture_output=True, text=True,
                       errors="replace", timeout=600)
    if check:
        assert p.returncode == 0, f"tavex {' '.join(map(str, args))}: exit {p.returncode}\n{p.stdout[-2000:]}{p.stderr}"
    return p


def copy_example(name, to):
    """The example's inputs (what the repository holds in its folder) in the directory `to`."""
    to = Path(to)
    to.mkdir(parents=True, exist_ok=True)
    for f in (EXAMPLES / name).iterdir():
        if f.is_file() and EXAMPLE_INPUT.match(f.name):
            shutil.copy(f, to / f.name)
    return to


def control_file(facet_file, title=b"TAVEX test", atoms=0, kind=3, a=1.0, sort=0, segments=4):
    """The bytes of a control file (the title as bytes, any bytes but a newline)."""
    title = title if isinstance(title, bytes) else title.encode()
    return title + f"\n'{facet_file}'\n0  1.0\n{atoms}\n{kind}\n{a}\n{sort}\n{segments}\n".encode()


def summary(d):
    return json.loads((Path(d) / "out.summary.json").read_text(encoding="utf-8"))


def readme_block(name, text=None):
    """The lines of the code block that follows `<!-- test: NAME -->` in the README."""
    text = text if text is not None else (SOURCE / "README.md").read_text(encoding="utf-8")
    m = re.search(r"<!-- test: " + re.escape(name) + r" -->\s*\n```[a-z]*\n(.*?)\n```", text, re.S)
    assert m, f"the README has no block '{name}'"
    return [line for line in m.group(1).split("\n") if line.strip()]


def tree(d):
    """Every file under d with its bytes."""
    return {str(p.relative_to(d)): p.read_bytes() for p in Path(d).rglob("*") if p.is_file()}


@pytest.fixture
def checkout(tmp_path):
    """A working copy as a new user has it after the set-up: the examples' inputs, the tracked example program,
    and build/tavex (the binary under test)."""
    root = tmp_path / "tavex"
    for e in EXAMPLES.iterdir():
        if e.is_dir() and (e / "Input_TAVEX.input").exists():
            copy_example(e.name, root / "examples" / e.name)
    (root / "build").mkdir()
    os.symlink(TAVEX, root / "build" / "tavex")
    return root


def sh(line, cwd):
    """One command line of the README, as bash runs it (xdg-open, which opens a browser, left out)."""
    if line.lstrip().startswith("xdg-open"):
        return None
    p = subprocess.run(["bash", "-euo", "pipefail", "-c", line], cwd=cwd, capture_output=True, text=True,
                       errors="replace", timeout=600)
    assert p.returncode == 0, f"{line}\nexit {p.returncode}\n{p.stdout[-2000:]}{p.stderr[-2000:]}"
    return p


def limited_memory(gib):
    """A preexec_fn that caps the address space: a reader that would allocate far more fails instead of
    swapping the machine."""
    def cap():
        resource.setrlimit(resource.RLIMIT_AS, (gib << 30, gib << 30))
    return cap


def read_vtk(path):
    """out.solid.vtk through VTK's legacy reader: (points, {cell array name: values})."""
    legacy = pytest.importorskip("vtkmodules.vtkIOLegacy")
    r = legacy.vtkPolyDataReader()
    r.SetFileName(str(path))
    # The reader sets the process's locale to C, in which Python (and ASE) then opens text files as ASCII.
    kept = locale.setlocale(locale.LC_ALL)
    r.Update()
    locale.setlocale(locale.LC_ALL, kept)
    pd = r.GetOutput()
    cd = pd.GetCellData()
    arrays = {}
    for k in range(cd.GetNumberOfArrays()):
        a = cd.GetArray(k)
        arrays[cd.GetArrayName(k)] = [a.GetValue(i) for i in range(a.GetNumberOfTuples())]
    return [list(pd.GetPoint(i)) for i in range(pd.GetNumberOfPoints())], arrays
