"""Builds and installs the Python module `tavex` (python/) with the engine and the writers compiled in.

    python3 -m pip install --no-build-isolation .

pybind11, numpy and setuptools come from Debian's packages (scripts/setup.sh); nothing is fetched. The viewer
page's script is bundled from viewer/ by node and esbuild as the CMake build does (without node the module
builds without the page). TAVEX_BUILD_JOBS sets the compiler jobs (default: the cores, at most 8).
"""
import os
import re
import shutil
import subprocess
from glob import glob

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension
from setuptools import setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


VERSION = re.search(r"project\(tavex VERSION ([0-9.]+)", read("CMakeLists.txt")).group(1)
# Every part of the program but its main() and the viewer (whose sources are picked below, its script added at
# build time): the engine, the text layer, the legacy readers, the exports, the batch mode.
PARTS = sorted(d for d in os.listdir(os.path.join(ROOT, "src")) if d != "viewer" and os.path.isdir(os.path.join(ROOT, "src", d)))
VIEWER = ["escape_html", "escape_script_json", "require_viewer", "viewer_available", "write_view_html"]
SOURCES = sorted(s for part in PARTS for s in glob(f"src/{part}/*.cpp") if not s.endswith("/main.cpp"))
SOURCES += [f"src/viewer/{name}.cpp" for name in VIEWER] + ["python/_tavex.cpp"]
HEADERS = sorted(glob("include/tavex/*.hpp") + glob("src/*/*.hpp") + ["src/app/version.hpp.in"])


class BuildWithGenerated(build_ext):
    """Writes the configured version header and the viewer's script (or the stand-in without it) first."""

    def run(self):
        generated = os.path.join(self.build_temp, "generated")
        os.makedirs(os.path.join(generated, "app"), exist_ok=True)
        os.makedirs(os.path.join(generated, "viewer"), exist_ok=True)
        with open(os.path.join(generated, "app", "version.hpp"), "w", encoding="utf-8") as f:
            f.write(read("src/app/version.hpp.in").replace("@PROJECT_VERSION@", VERSION))
        bundle, missing = self.viewer_bundle(os.path.join(generated, "viewer"))
        for ext in self.extensions:
            ext.include_dirs.append(generated)
            ext.sources.append(bundle or "src/viewer/no_view_bundle.cpp")
            if missing:
                ext.define_macros.append(("TAVEX_VIEWER_MISSING", '"' + missing + '"'))
        super().run()

    @staticmethod
    def viewer_bundle(out):
        node, npm = shutil.which("node"), shutil.which("npm")
        if not node:
            return None, "node was not found when the module was built"
        viewer = os.path.join(ROOT, "viewer")
        if not os.path.exists(os.path.join(viewer, "node_modules", "esbuild", "package.json")):
            if not npm:
                return None, "esbuild is not in viewer/node_modules and npm was not found to install it"
            subprocess.run([npm, "ci", "--no-audit", "--no-fund", "--loglevel=error"], cwd=viewer, check=True)
        out = os.path.abspath(out)
        cpp = os.path.join(out, "view_bundle.cpp")
        subprocess.run([node, os.path.join(viewer, "build.mjs"), os.path.join(out, "viewer.js"), cpp], cwd=viewer,
                       check=True)
        return cpp, None


ParallelCompile("TAVEX_BUILD_JOBS", default=0, max=8).install()

setup(
    name="tavex",
    version=VERSION,
    description="Wulff shapes of crystals: their measures, their atoms and their files (the TAVEX engine)",
    packages=["tavex"],
    package_dir={"": "python"},
    ext_modules=[
        Pybind11Extension(
            "tavex._tavex",
            SOURCES,
            include_dirs=["include", "src"],
            depends=HEADERS,
            cxx_std=20,
            # Reproducible floating point, as the program is built: no contraction into fma, no fast-math.
            extra_compile_args=["-O2", "-ffp-contract=off", "-Wall", "-Wextra", "-Wpedantic"],
        )
    ],
    cmdclass={"build_ext": BuildWithGenerated},
    install_requires=["numpy"],
    python_requires=">=3.9",
    options={"build": {"build_base": "build-pip"}},
    zip_safe=False,
)
