"""The library's example program: the gold particle computed in memory gives the numbers the command line's summary
holds for the same families, and the program creates no file where it runs."""
import json
import os
import subprocess

from conftest import copy_example, run

PROGRAM = os.environ.get("TAVEX_API_PARTICLE", "")


def test_the_example_program_gives_the_command_lines_numbers_and_writes_nothing(tmp_path):
    assert PROGRAM, "TAVEX_API_PARTICLE names the example program (CTest sets it)"
    empty = tmp_path / "empty"
    empty.mkdir()
    p = subprocess.run([PROGRAM], cwd=empty, capture_output=True, text=True, timeout=60)
    assert p.returncode == 0, p.stderr
    assert p.stderr == ""
    assert list(empty.iterdir()) == []

    run_dir = copy_example("fcc-nanoparticle", tmp_path / "run")
    run(["--export", "json"], run_dir)
    summary = json.loads((run_dir / "out.summary.json").read_text())
    expected = [f"family {' '.join(map(str, f['hkl']))} {f['area_fraction']!r}" for f in summary["families"]]
    expected += [f"volume {summary['solid']['volume']!r}", f"area {summary['solid']['area']!r}"]
    assert p.stdout.splitlines() == expected
