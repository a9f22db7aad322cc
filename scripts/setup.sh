#!/usr/bin/env bash
# Installs what building and testing TAVEX needs on a Debian machine, if missing:
# the toolchain, the independent checks the tests use (qhull, gnuplot), the real
# readers of every export (admesh, meshio, assimp, gmsh, VTK, ASE, LAMMPS,
# pymatgen), chromium for the viewer page, the viewer's npm packages, for the batch mode its JSON reader and the
# engines its tests start (GNU parallel, Slurm with munge, Dask), and what the Python module builds and is tested
# with (pybind11, the Python headers, pip and setuptools, a notebook kernel and its client).
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(cmake g++ make libgtest-dev libssl-dev qhull-bin gnuplot-nox
          admesh assimp-utils gmsh lammps lammps-data
          python3 python3-numpy python3-scipy python3-pil python3-meshio python3-vtk9 python3-ase python3-pymatgen python3-pytest
          chromium nodejs npm
          nlohmann-json3-dev time parallel slurm-wlm munge python3-dask python3-distributed
          pybind11-dev python3-pybind11 python3-dev python3-pip python3-setuptools python3-wheel
          python3-nbclient python3-ipykernel)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A machine may carry Node and npm from another source than Debian's packages.
if command -v node >/dev/null && command -v npm >/dev/null; then
  kept=()
  for p in "${missing[@]}"; do [ "$p" = nodejs ] || [ "$p" = npm ] || kept+=("$p"); done
  missing=("${kept[@]+"${kept[@]}"}")
fi
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The viewer's JavaScript, pinned by its package-lock.
if [ -f viewer/package-lock.json ]; then
  (cd viewer && npm ci --no-audit --no-fund --loglevel=error)
fi
