#!/usr/bin/env bash
# Runs the three TAVEX benchmarks (typical, many planes, big filling) and checks
# the targets. Builds a Release binary in build-bench/ unless TAVEX_BIN names one.
#   bench/run.sh [--growth] [--scaling] [--repeat N] [--cases typical,many,thousand,big] [--no-pymatgen]
# Needs about 3 GB of free disk under the scratch directory (TMPDIR or /tmp) for
# the big filling; the comparison with pymatgen needs Debian's python3-pymatgen
# (apt-get install python3-pymatgen), which nothing else in the project uses.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${TAVEX_BIN:-}
if [ -z "$bin" ]; then
  cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build-bench" -j"$(nproc)" --target tavex >/dev/null
  bin="$root/build-bench/tavex"
fi
echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores, $(free -g | awk '/^Mem:/ {print $2}') GiB," \
  "$(df -T "${TMPDIR:-/tmp}" | awk 'NR == 2 {print $2}') scratch, kernel $(uname -r)"
exec python3 "$root/bench/bench.py" --bin "$bin" "$@"
