"""`tavex shape`: a particle from the command line, the same summary object as the run on the two input files,
only the files asked for, its command line refused before anything is written; twinned particles with the run's
files; and a facet file whose family runs on into the next family's line, named."""
import re

import pytest

from conftest import EXAMPLES, control_file, copy_example, run, summary, tree

PT = ["--facet", "111=1.49", "--facet", "100=1.81", "--facet", "110=1.85", "--lattice", "cubic:3.92"]
PT_FILE = "3\nS 1 1 1 w 1.49 x 1\nS 1 0 0 w 1.81 x 1\nS 1 1 0 w 1.85 x 1\n"

# (name, shape words, facet file, control file's filling (l_do_atomistic, type_lattice, a), options of the run)
SAME_SUMMARY = [
    ("pt_filled", PT + ["--point-group", "m-3m", "--structure", "fcc", "--title", "Pt particle"], PT_FILE,
     (1, 3, 1.0), ["--lattice", "cubic:3.92", "--point-group", "m-3m"]),
    # Without --point-group the forms are expanded by the cell's holohedry.
    ("pt_holohedry", PT + ["--title", "Pt particle"], PT_FILE, (0, 3, 1.0),
     ["--lattice", "cubic:3.92", "--point-group", "m-3m"]),
    ("cobalt_four_indices", ["--facet", "0001=10", "--facet", "10-10=11", "--facet", "10-11=10.5", "--lattice",
                             "hexagonal:2.507,4.069", "--title", "Pt particle"],
     "3\nS 0 0 1 w 10 x 1\nS 1 0 0 w 11 x 1\nS 1 0 1 w 10.5 x 1\n", (0, 3, 1.0),
     ["--lattice", "hexagonal:2.507,4.069", "--point-group", "6/mmm"]),
    ("supported_nm", ["--facet", "111=1.283", "--facet", "1,0,0=1.627", "--base", "001=0.3", "--length-unit", "nm",
                      "--title", "Pt particle"],
     "3\nS 1 1 1 w 1.283 x 1\nS 1 0 0 w 1.627 x 1\nB 0 0 1 w 0.3 x 1\n", (0, 3, 1.0),
     ["--point-group", "m-3m", "--length-unit", "nm"]),
]


@pytest.mark.parametrize("case", SAME_SUMMARY, ids=[c[0] for c in SAME_SUMMARY])
def test_the_summary_is_the_run_on_the_input_files_summary(tmp_path, case):
    name, words, facets, (atoms, kind, a), options = case
    legacy = tmp_path / "legacy"
    legacy.mkdir()
    (legacy / "f.facets").write_text(facets)
    (legacy / "Input_TAVEX.input").write_bytes(control_file("f.facets", b"Pt particle", atoms, kind, a))
    run(["-C", legacy, "--export", "json"] + options, tmp_path)
    shape = run(["shape"] + words + ["--export", "json", "-C", tmp_path / "shape"], tmp_path)
    assert (tmp_path / "shape" / "out.summary.json").read_bytes() == (legacy / "out.summary.json").read_bytes()
    assert "area fraction" in shape.stdout


GOLD = ["--facet", "111=1.283", "--facet", "100=1.627", "--facet", "110=1.7"]
GOLD_FILE = "3\nS 1 1 1 w 1.283 x 1\nS 1 0 0 w 1.627 x 1\nS 1 1 0 w 1.7 x 1\n"
DH = ["--twinned", "decahedron", "--twin-energy", "0.015"]
IH = ["--twinned", "icosahedron", "--twin-energy", "0.015", "--strain-energy", "0.02", "--atoms", "147",
      "--lattice", "cubic:4.08", "--element", "Au", "--export", "all"]

# (name, shape words, control file's filling (l_do_atomistic, type_lattice, a), options of the run)
TWINNED = [
    ("decahedron", GOLD + DH + ["--export", "json"], (0, 3, 1.0), DH + ["--export", "json"]),
    # --legacy: the single crystal's legacy files beside the twinned exports, as the run writes them.
    ("decahedron_legacy", GOLD + DH + ["--export", "json,geo", "--legacy"], (0, 3, 1.0),
     DH + ["--export", "json,geo", "--legacy", "--no-scratch"]),
    # A Mackay icosahedron of 147 atoms, every export (the atom files, gmsh's volumes, the page).
    ("icosahedron_147", GOLD + IH + ["--structure", "fcc"], (1, 3, 4.08), IH),
]


@pytest.mark.parametrize("case", TWINNED, ids=[c[0] for c in TWINNED])
def test_a_twinned_particle_writes_the_twinned_runs_files(tmp_path, case):
    name, words, (atoms, kind, a), options = case
    legacy = tmp_path / "legacy"
    legacy.mkdir()
    (legacy / "f.facets").write_text(GOLD_FILE)
    (legacy / "Input_TAVEX.input").write_bytes(control_file("f.facets", b"gold", atoms, kind, a))
    run(["-C", legacy] + options, tmp_path)
    out = tmp_path / "shape"
    shape = run(["shape"] + words + ["--title", "gold", "-C", out], tmp_path)
    mine, theirs = tree(out), tree(legacy)
    expected = {f for f in theirs if f.startswith(("out.", "ordinato")) and f != "out.vertici_per_comsol.dat"}
    assert set(mine) == expected
    for f in sorted(expected):
        assert mine[f] == theirs[f], f
    twinned = summary(out)["twinned"]
    assert re.search(r"^  twinned +an? %s of %d segments" % (twinned["kind"], len(twinned["segments"])),
                     shape.stdout, re.M), shape.stdout
    verdict = twinned["energy"]["favoured"]
    assert (("is favoured" in shape.stdout) == (verdict is not None)), shape.stdout
    if atoms:
        from ase.io import read
        assert len(read(str(out / "out.atoms.xyz"))) == 147
        assert re.search(r"^  atoms +147 \(fcc", shape.stdout, re.M), shape.stdout


def test_a_facet_file_argument_keeps_its_codes_and_gives_the_legacy_files_of_the_run(tmp_path):
    """The gold cluster's facet file (codes -1) with the filling: the summary and, with --legacy, every legacy file
    the run on the input files writes without scratch files."""
    legacy = copy_example("atomistic-fcc", tmp_path / "legacy")
    (legacy / "Input_TAVEX.input").write_bytes(control_file("au-cluster.facets", b"gold", 1, 3, 0.408, 1, 4))
    run(["-C", legacy, "--no-scratch", "--export", "json,xyz", "--element", "Au", "--length-unit", "nm"], tmp_path)
    out = tmp_path / "shape"
    run(["shape", EXAMPLES / "atomistic-fcc" / "au-cluster.facets", "--lattice", "cubic:0.408", "--structure", "fcc",
         "--length-unit", "nm", "--element", "Au", "--title", "gold", "--legacy", "--export", "json,xyz", "-C", out],
        tmp_path)
    mine, theirs = tree(out), tree(legacy)
    # The run sorts its atoms by z (l_sort_atomistic 1), the subcommand keeps the filling's order.
    sorted_files = {"out.atomistic-cell.cls", "out.atoms.xyz", "out.summary.json"}
    legacy_unsorted = tmp_path / "unsorted"
    copy_example("atomistic-fcc", legacy_unsorted)
    (legacy_unsorted / "Input_TAVEX.input").write_bytes(control_file("au-cluster.facets", b"gold", 1, 3, 0.408, 0, 4))
    run(["-C", legacy_unsorted, "--no-scratch", "--export", "json,xyz", "--element", "Au", "--length-unit", "nm",
         "--lattice", "cubic:0.408"], tmp_path)
    unsorted = tree(legacy_unsorted)
    expected = {f for f in theirs if f.startswith(("out.", "ordinato")) and f != "out.vertici_per_comsol.dat"}
    assert set(mine) == expected
    for f in sorted(expected):
        assert mine[f] == (unsorted[f] if f in sorted_files else theirs[f]), f


def test_without_exports_it_writes_nothing(tmp_path):
    p = run(["shape"] + PT + ["--structure", "fcc", "--atoms", "500"], tmp_path)
    assert list(tmp_path.iterdir()) == []
    assert re.search(r"atoms\s+\d+ \(fcc", p.stdout) and "no file written" in p.stdout


BAD = [
    (["shape", "--facet", "111=1", "--no-scratch"], "belongs to the run on Input_TAVEX.input"),
    (["--facet", "111=1"], "belongs to 'tavex shape'"),
    (["shape"], "no facets"),
    (["shape", "--facet", "111"], "needs HKL=VALUE"),
    (["shape", "--facet", "11=1"], "three indices"),
    (["shape", "--facet", "11-11=1"], "i = -(h + k)"),
    (["shape", "--facet", "111=-1"], "0 or more"),
    (["shape", "--facet", "000=1"], "all zero"),
    (["shape", "--facet", "111=1", "--structure", "fcc"], "give --lattice"),
    (["shape", "--facet", "111=1", "--structure", "wurtzite"], "unknown structure"),
    (["shape", "--facet", "111=1", "--structure", "hcp"], "give --lattice"),
    (["shape", "--facet", "111=1", "--export", "lammps"], "needs atoms"),
    (["shape", "--facet", "111=1", "--diameter", "5", "--volume", "3"], "one size"),
    (["shape", "--facet", "111=1", "--diameter", "0"], "positive number"),
    (["shape", "--facet", "111=1", "--lattice", "cubic:1", "--point-group", "6/mmm"], "--point-group"),
    (["shape", "--facet", "111=1", "--lattice", "hexagonal:1,1", "--structure", "fcc"], "cubic"),
    (["shape", "a.facets", "b.facets"], "one facet file"),
    (["shape", "missing.facets"], "missing.facets"),
    # A twinned particle: the run's refusals, in its words.
    (["shape", "--facet", "111=1", "--twin-energy", "0.01"], "--twin-energy needs --twinned"),
    (["shape", "--facet", "111=1", "--twinned", "decahedron", "--diameter", "5"],
     "--twinned: a twinned particle is sized by --atoms only (not by --diameter or --volume yet)"),
    (["shape", "--facet", "111=1", "--twinned", "decahedron", "--lattice", "cubic:4", "--structure", "bcc"],
     "--twinned: a twinned particle is filled with the fcc lattice (type_lattice 3), not kind 2"),
    (["shape", "--facet", "111=1", "--twinned", "icosahedron", "--lattice", "hexagonal:2,3"],
     "--twinned: a twinned particle is an fcc crystal: its lattice must be cubic (cubic:a)"),
    (["shape", "--facet", "111=1", "--twinned", "decahedron", "--export-unit", "nm"],
     "a twinned particle's files are in the input's length unit for now: give --export-unit angstrom with "
     "--length-unit angstrom"),
]


@pytest.mark.parametrize("words,message", BAD, ids=[" ".join(b[0]) for b in BAD])
def test_a_bad_command_line_is_refused_before_anything_is_written(tmp_path, words, message):
    p = run(words + ["--export", "json", "-C", "out"], tmp_path, check=False)
    assert p.returncode == 2, p.stderr
    assert message in p.stderr and p.stdout == ""
    assert list(tmp_path.iterdir()) == []


# (facet file, exit status, the line a note or error names, the line the family went on into)
RUN_ON = [
    # {100} lost its "x code": its family swallows {111}'s line; the count 2 reads on to the end.
    ("2\nS 1 1 1 w 1.49\nS 1 0 0 w 1.81 x 1\nS 1 1 0 w 1.85 x 1\n", 0, 2, 3),
    # The count is right: the file ends before the third family, and the message names the short one.
    ("3\nS 1 1 1 w 1.49\nS 1 0 0 w 1.81 x 1\nS 1 1 0 w 1.85 x 1\n", 2, 2, 3),
    ("3\nS 1 1 1 w 1.49 x 1\nS 1 0 0 w 1.81 x 1\nS 1 1 0 w\n1.85 x 1\n", 0, None, None),  # a free-format continuation
]


@pytest.mark.parametrize("facets,status,line,into", RUN_ON)
@pytest.mark.parametrize("command", ["run", "shape"])
def test_a_family_that_runs_on_into_a_family_line_is_named(tmp_path, command, facets, status, line, into):
    (tmp_path / "f.facets").write_text(facets)
    (tmp_path / "Input_TAVEX.input").write_bytes(control_file("f.facets"))
    words = ["--point-group", "m-3m"] if command == "run" else ["shape", "f.facets", "--point-group", "m-3m"]
    p = run(words, tmp_path, check=False)
    assert p.returncode == status, p.stderr
    if line is None:
        assert "line" not in p.stderr
        return
    named = "f.facets, line %d: family 1 has 6 of its 8 fields; its read went on into line %d, which looks like a " \
            "family of its own" % (line, into)
    assert named in p.stderr, p.stderr
    if status == 0:
        assert p.stderr.count(named) == 1 and "tavex: note: " + named in p.stderr
    else:
        # The error begins with the short family's line, then says where the read ended.
        assert p.stderr.splitlines()[-1].startswith("tavex: " + named), p.stderr
        assert "line 5" in p.stderr and "end of the file" in p.stderr
