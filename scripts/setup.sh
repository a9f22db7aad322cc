#!/usr/bin/env bash
# Installs what building and testing TAVEX needs on a Debian machine, if missing:
# the toolchain, the independent checks the tests use (qhull, gnuplot), the real
# readers of every export (admesh, meshio, assimp, gmsh, VTK, ASE, LAMMPS,
# pymatgen), chromium for the viewer page, the viewer's npm packages, and what the Python module builds and is
# tested with (pybind11, the Python headers, pip and setuptools, pytest, a notebook kernel and its client).
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(cmake g++ make libgtest-dev libssl-dev qhull-bin gnuplot-nox
          admesh assimp-utils gmsh lammps
          python3 python3-numpy python3-scipy python3-pil python3-meshio python3-vtk9 python3-ase python3-pymatgen
          chromium nodejs npm
          pybind11-dev python3-pybind11 python3-dev python3-pip python3-setuptools python3-wheel python3-pytest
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
