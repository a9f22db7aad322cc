#!/usr/bin/env bash
# A tavex batch run spread over the tasks of a Slurm job array: task I of N computes the records on the lines L of
# IN with (L - 1) mod N = I (tavex batch --shard I/N), and the task that finds every shard done merges them into
# OUT in input order. OUT then holds one line per line of IN, as one `tavex batch IN -o OUT` would write it.
#
#   sbatch --wait --array=0-3 examples/batch/slurm-array.sh IN OUT
#
# tavex is taken from PATH, or from $TAVEX. IN and OUT are read and written from every node (a shared file system;
# relative names start from the directory sbatch was run in). Each task uses the cores Slurm gives it
# (--cpus-per-task, or the cores it is bound to). The job's exit status is the worst task's: 0 every record ok,
# 1 some record failed (its line in OUT says why), 2 and above an input or output that could not be read or written.
#SBATCH --job-name=tavex-batch
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: sbatch --array=0-N slurm-array.sh IN OUT" >&2
  exit 2
fi
in=$1
out=$2
tavex=${TAVEX:-tavex}
count=${SLURM_ARRAY_TASK_COUNT:?not an array task: submit with sbatch --array=0-N}
index=$((SLURM_ARRAY_TASK_ID - SLURM_ARRAY_TASK_MIN))
# Files of this job only: a shard another run left behind is never merged.
job="$out.$SLURM_ARRAY_JOB_ID"
shard() { echo "$job.shard-$1-of-$count"; }

threads=()
[ -n "${SLURM_CPUS_PER_TASK:-}" ] && threads=(--threads "$SLURM_CPUS_PER_TASK")
status=0
"$tavex" batch "$in" -o "$(shard "$index")" --shard "$index/$count" "${threads[@]}" || status=$?
# 1 is a run whose records some failed: its shard is complete and is merged.
[ "$status" -le 1 ] || exit "$status"

# Each shard is put in place whole when its task ends. Under the lock every task that got this far says so, and
# the last one merges the shards, one line of each in turn (shard I holds lines I + 1, I + 1 + N, ...; no output
# line is empty). No task takes the lock after it, so it also removes the lock.
(
  flock 9
  echo "$index" >> "$job.done"
  [ "$(sort -u "$job.done" | wc -l)" -eq "$count" ] || exit 0
  shards=()
  for ((i = 0; i < count; i++)); do shards+=("$(shard "$i")"); done
  paste -d '\n' "${shards[@]}" | sed '/^$/d' > "$job.merging"
  mv -f "$job.merging" "$out"
  rm -f "${shards[@]}" "$job.done" "$job.lock"
) 9> "$job.lock"
exit "$status"
