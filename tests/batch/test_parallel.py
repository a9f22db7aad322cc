"""GNU parallel splits the input into pieces of 1000 lines, one `tavex batch --threads 1` each, and keeps their
order: the output is one `tavex batch` of the whole input."""
import os
import subprocess

from batchtest import batch, jsonl
from test_stream import mixed


def run_parallel(shell_command, records, tmp_path):
    src = tmp_path / "in.jsonl"
    src.write_text(jsonl(records))
    # tavex on PATH, as the README's command has it.
    env = {**os.environ, "PATH": os.path.dirname(os.environ["TAVEX"]) + os.pathsep + os.environ["PATH"],
           "HOME": str(tmp_path)}
    return subprocess.run(["bash", "-c", shell_command + " < in.jsonl > out.jsonl"], cwd=tmp_path, env=env,
                          capture_output=True, text=True, timeout=900)


def test_parallel_pipe_keeps_the_order(tmp_path):
    records = [r for r in mixed(3500, seed=5) if not isinstance(r, str) and r["facets"][0]["energy"] > 0]
    proc = run_parallel("parallel --pipe --keep-order -N 1000 tavex batch --threads 1", records, tmp_path)
    assert proc.returncode == 0, proc.stderr
    expected = batch(records)
    assert expected.returncode == 0
    assert (tmp_path / "out.jsonl").read_bytes() == expected.stdout


def test_failed_records_keep_the_whole_files_line_numbers(tmp_path):
    # Each piece numbers its lines from where it starts in the whole input ({#} is the piece's number).
    records = mixed(3500, seed=6)
    proc = run_parallel("parallel --pipe --keep-order -N 1000 "
                        "'tavex batch --threads 1 --first-line $(( ({#} - 1) * 1000 + 1 ))'", records, tmp_path)
    expected = batch(records)
    assert expected.returncode == 1
    # parallel's status is the number of pieces that failed: every piece has failed records.
    assert proc.returncode == 4, proc.stderr
    assert (tmp_path / "out.jsonl").read_bytes() == expected.stdout
