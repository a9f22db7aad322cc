"""`python3 -m pip install --no-build-isolation .` from a copy of the repository (what a fresh clone holds, with the
viewer's npm packages setup.sh installs) builds and installs the module; the installed module gives the values and
files of the one CMake built."""
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

from conftest import GOLD, SOURCE_DIR, tavex

PROBE = """
import json, sys, tavex
p = tavex.Particle({(1, 1, 1): 1.283, (1, 0, 0): 1.627}, lattice="cubic:4.08")
a = p.atoms(structure="fcc", natoms=2000, element="Au")
p.write(sys.argv[1] + "/np.html")
p.write(sys.argv[1] + "/np.xyz", atoms=a)
print(json.dumps({"file": tavex.__file__, "summary": p.summary(atoms=a), "version": tavex.__version__}))
"""


def copy_of_repository(dest):
    ignore = shutil.ignore_patterns(".git", "build", "build-*", "node_modules", "__pycache__", "*.egg-info")
    shutil.copytree(SOURCE_DIR, dest, ignore=ignore, symlinks=True)
    modules = Path(SOURCE_DIR, "viewer", "node_modules")
    if modules.is_dir():
        os.symlink(modules.resolve(), dest / "viewer" / "node_modules")


def test_pip_installs_the_module(tmp_path):
    src, site, out = tmp_path / "src", tmp_path / "site", tmp_path / "out"
    copy_of_repository(src)
    out.mkdir()
    env = dict(os.environ, TAVEX_BUILD_JOBS="4", PIP_NO_INDEX="1")
    env.pop("PYTHONPATH", None)
    r = subprocess.run([sys.executable, "-m", "pip", "install", "--no-build-isolation", "--no-deps", "--target",
                        str(site), "."], cwd=src, env=env, capture_output=True, text=True)
    assert r.returncode == 0, r.stdout[-3000:] + r.stderr[-3000:]
    env["PYTHONPATH"] = str(site)
    r = subprocess.run([sys.executable, "-c", PROBE, str(out)], cwd=tmp_path, env=env, capture_output=True,
                       text=True)
    assert r.returncode == 0, r.stderr
    installed = json.loads(r.stdout)
    assert Path(installed["file"]).is_relative_to(site)
    # The same results as the module CMake built.
    p = tavex.Particle(GOLD, lattice="cubic:4.08")
    a = p.atoms(structure="fcc", natoms=2000, element="Au")
    assert installed["summary"] == p.summary(atoms=a) and installed["version"] == tavex.__version__
    p.write(tmp_path / "np.html")
    p.write(tmp_path / "np.xyz", atoms=a)
    for name in ("np.html", "np.xyz"):
        assert (out / name).read_bytes() == (tmp_path / name).read_bytes(), name
