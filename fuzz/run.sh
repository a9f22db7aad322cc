#!/usr/bin/env bash
# Builds the fuzz targets with clang++ (libFuzzer, AddressSanitizer, UBSan) into
# fuzz/build/ and runs each for the given number of seconds (default 60), all in
# parallel. Usage: fuzz/run.sh [seconds] [target...]
# Targets: free_reader control_file facet_file cell_text. Seeds come from fuzz/corpus/<target>/;
# new inputs go to fuzz/build/corpus/<target>/, crashes to fuzz/build/artifacts/<target>/.
# Exit status 1 when any target reported a finding.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(free_reader control_file facet_file cell_text)

cxx="${CXX_FUZZ:-clang++}"
build="$here/build"
mkdir -p "$build/obj"
flags=(-std=c++20 -O1 -g -ffp-contract=off -fno-omit-frame-pointer -fno-sanitize-recover=all -I"$root/include"
       -I"$root/src")
lib_flags=("${flags[@]}" -fsanitize=fuzzer-no-link,address,undefined)
link_flags=("${flags[@]}" -fsanitize=fuzzer,address,undefined)

# The code the targets reach: the text layer, the legacy readers and writers, and the engine under them. Put in one
# archive, so that a target links only the parts it calls.
shopt -s nullglob
sources=("$root"/src/io/*.cpp "$root"/src/legacy/*.cpp "$root"/src/core/*.cpp "$root"/src/crystal/*.cpp
         "$root"/src/wulff/*.cpp "$root"/src/atoms/*.cpp)
objects=()
for src in "${sources[@]}"; do
  rel="${src#"$root"/src/}"
  obj="$build/obj/${rel//\//_}.o"
  objects+=("$obj")
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] ||
     [ -n "$(find "$root/src" "$root/include" -name '*.hpp' -newer "$obj" -print -quit)" ]; then
    echo "compile $rel"
    while [ "$(jobs -rp | wc -l)" -ge "${FUZZ_JOBS:-8}" ]; do wait -n; done  # a shared machine: a few at a time
    "$cxx" "${lib_flags[@]}" -c "$src" -o "$obj" &
  fi
done
wait
rm -f "$build/libtavex_fuzz.a"
ar rcs "$build/libtavex_fuzz.a" "${objects[@]}"
for t in "${targets[@]}"; do
  echo "link $t"
  "$cxx" "${link_flags[@]}" "$here/${t}_fuzz.cpp" "$build/libtavex_fuzz.a" -lpthread -o "$build/${t}_fuzz"
done

# Scratch directories of the file targets (libFuzzer's exit skips their clean-up).
export TMPDIR="$build/tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
  echo "run $t for ${seconds}s (log: fuzz/build/$t.log)"
  "$build/${t}_fuzz" "$build/corpus/$t" "$here/corpus/$t" \
    -dict="$here/free_format.dict" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t/" >"$build/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  wait "${pids[$i]}" || status=1
done
rm -rf "$TMPDIR"

echo
for t in "${targets[@]}"; do
  log="$build/$t.log"
  done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)"
  execs="$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}' || true)"
  found="$(find "$build/artifacts/$t" -type f | wc -l)"
  echo "$t: ${done_line:-no DONE line} | executions: ${execs:-?} | findings: $found"
  [ "$found" -eq 0 ] || status=1
done
exit $status
