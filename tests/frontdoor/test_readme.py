"""The README as a new user reads it: the set-up and what you get first, recipes, the details on docs/ pages it
links; every command it shows runs as written in a copy of the repository and writes nothing into the examples."""
import json
import re
import shutil
import subprocess
from pathlib import Path

import pytest

from conftest import SOURCE, read_vtk, readme_block, sh, summary, tree

README = (SOURCE / "README.md").read_text(encoding="utf-8")


def sections(text):
    return [m.group(1).strip() for m in re.finditer(r"^## (.+)$", text, re.M)]


def test_the_readme_starts_with_the_set_up_and_what_you_get_and_keeps_details_on_linked_pages():
    titles = sections(README)
    order = [next(i for i, t in enumerate(titles) if t.startswith(w)) for w in
             ("Set up", "What you get", "Recipes", "Examples gallery", "Reference")]
    assert order == sorted(order), titles
    # The places the other front ends' sections go.
    for t in ("Many shapes", "Twinned particles", "Python"):
        assert t in titles
    set_up = README.split("\n## ")[1]
    assert "bash scripts/setup.sh && cmake -S . -B build" in set_up and "bash scripts/setup.sh && bash scripts/test.sh" in set_up
    # Each detail lives on its page and no longer in the README: the file layer, the legacy file table, the
    # tolerance rules, the exit statuses, the JSON fields.
    moved = {"output-files.md": ["O_TMPFILE", "flock", "| `out.AREAS.dat`"],
             "tolerances.md": ["32767", "scaling every w by a factor"],
             "exit-status.md": ["3: an internal error"],
             "input-files.md": ["num_equal_segments_by_points", "EULER WINS"],
             "exports.md": ["`cn_histogram`", "`input_length_unit`"]}
    for page, marks in moved.items():
        doc = (SOURCE / "docs" / page).read_text(encoding="utf-8")
        assert f"(docs/{page})" in README, page
        for mark in marks:
            assert mark in doc and mark not in README, (page, mark)


def slug(title):
    return re.sub(r"[^a-z0-9 -]", "", title.lower().replace("`", "")).replace(" ", "-")


@pytest.mark.parametrize("page", ["README.md"] + sorted(str(p.relative_to(SOURCE)) for p in (SOURCE / "docs").glob("*.md")))
def test_every_link_of_the_readme_and_the_docs_leads_somewhere(page):
    path = SOURCE / page
    text = path.read_text(encoding="utf-8")
    for target in re.findall(r"\]\(([^)\s]+)\)", text):
        if re.match(r"[a-z]+:", target):
            continue
        file, _, anchor = target.partition("#")
        linked = (path.parent / file) if file else path
        assert linked.exists(), f"{page}: {target}"
        if anchor:
            assert anchor in {slug(t) for t in re.findall(r"^#+ (.+)$", linked.read_text(encoding="utf-8"), re.M)}, \
                f"{page}: {target}"


def commands(block):
    lines = readme_block(block)
    if block == "setup":
        # The build is done (the binary under test is build/tavex): what follows it is the run.
        pieces = lines[0].split(" && ")
        lines = [" && ".join(pieces[next(i for i, p in enumerate(pieces) if p.startswith("cmake --build")) + 1:])]
    return lines


@pytest.mark.parametrize("block", ["setup", "what-you-get", "picture", "pt", "hexagonal", "supported", "gallery",
                                   "variants", "twinned"])
def test_the_readme_commands_run_as_written_and_write_nothing_into_the_examples(checkout, block):
    before = tree(checkout / "examples")
    outputs = [sh(line, checkout) for line in commands(block)]
    assert tree(checkout / "examples") == before
    for line, p in zip(commands(block), outputs):
        if p is None or "build/tavex" not in line:
            continue
        into = re.search(r"-C (\S+)", line)
        if into:
            s = summary(checkout / into.group(1))
            assert s["solid"]["closed"], line
        if " shape " in line:
            assert "area fraction" in p.stdout, line
        elif "--twinned" in line:
            assert "V - E + F = 2 (closed)" in p.stdout, line
        else:
            assert "EULER WINS" in p.stdout, line


def test_the_recipes_give_the_shapes_they_describe(checkout):
    for block, faces in (("hexagonal", 20), ("supported", 10)):
        sh(commands(block)[0], checkout)
        s = summary(checkout / re.search(r"-C (\S+)", commands(block)[0]).group(1))
        assert s["solid"]["faces"] == faces, block
    base = s["base"]
    assert base is not None and abs(base["height_above_base"] - (base["height"] - 0.3)) < 1e-12


def test_what_you_get_prints_the_area_fractions_of_the_gold_forms(checkout):
    printed = [sh(line, checkout) for line in commands("what-you-get")][-1].stdout
    legacy = summary(checkout / "build/gold")
    for f in legacy["families"][:2]:  # {111} and the {100} in the plane; the shape's {100} is the whole form
        assert f["label"] in ("(1 1 1)", "(1 0 0)")
    fractions = dict(re.findall(r"^\s+(\{[0-9 -]+\})\s+\d+\s+\d+\s+([0-9.]+)", printed, re.M))
    by_form = {"{1 1 1}": 0.0, "{1 0 0}": 0.0}
    for f in legacy["families"]:
        by_form["{1 1 1}" if f["hkl"] == [1, 1, 1] else "{1 0 0}"] += f["area_fraction"]
    assert fractions.keys() == by_form.keys()
    for form, fraction in by_form.items():
        assert abs(float(fractions[form]) - fraction) < 1e-6


def test_the_platinum_particle_in_one_command(checkout):
    """The task of a new user: Pt {111} 1.49, {100} 1.81, {110} 1.85 J/m2, the shape, its facet fractions, a
    picture and a 5 nm particle for LAMMPS."""
    wulff = pytest.importorskip("pymatgen.analysis.wulff")
    core = pytest.importorskip("pymatgen.core")
    p = sh(commands("pt")[0], checkout)
    out = checkout / "build/pt5nm"
    s = summary(out)
    ref = wulff.WulffShape(core.Lattice.cubic(3.92), [(1, 1, 1), (1, 0, 0), (1, 1, 0)], [1.49, 1.81, 1.85])
    fractions = {tuple(f["hkl"]): f["area_fraction"] for f in s["families"]}
    for hkl, fraction in ref.area_fraction_dict.items():
        assert abs(fractions[hkl] - fraction) < 1e-9, hkl
    for hkl in [(1, 1, 1), (1, 0, 0)]:
        assert re.search(r"\{%d %d %d\}.*%.6f" % (hkl + (ref.area_fraction_dict[hkl],)), p.stdout), p.stdout
    assert abs(2 * s["solid"]["effective_radius"] - 50.0) < 1e-9 * 50
    assert s["atoms"]["count"] == int(re.search(r"atoms\s+(\d+)", p.stdout).group(1))
    # Only what was asked for: every export, no legacy file.
    assert sorted(f.name for f in out.iterdir()) == sorted(
        ["out.solid.stl", "out.solid.obj", "out.solid.mtl", "out.solid.vtk", "out.solid.geo", "out.summary.json",
         "out.atoms.xyz", "out.atoms.lmp"] + (["out.view.html"] if "out.view.html" in p.stdout else []))


def test_the_lammps_lines_of_the_readme_run_the_platinum_particle(checkout):
    lmp = shutil.which("lmp")
    if not lmp:
        pytest.skip("LAMMPS (lmp) not installed")
    sh(commands("pt")[0], checkout)
    count = summary(checkout / "build/pt5nm")["atoms"]["count"]
    (checkout / "in.pt").write_text("\n".join(readme_block("lammps")) + "\n")
    p = subprocess.run([lmp, "-in", "in.pt", "-log", "none"], cwd=checkout, capture_output=True, text=True,
                       timeout=300)
    assert p.returncode == 0, p.stdout[-2000:] + p.stderr
    assert re.search(r"^\s+%d atoms$" % count, p.stdout, re.M), p.stdout
    # Step Temp E_pair ...: the EAM energy per atom of a platinum particle (bulk -5.77 eV) in a box that holds it.
    rows = re.search(r"Step\s+Temp\s+E_pair.*\n\s*0\s+\S+\s+(\S+)", p.stdout)
    assert rows, p.stdout
    per_atom = float(rows.group(1)) / count
    assert -5.77 < per_atom < -5.0, per_atom


def test_the_variants_count_a_form_once(checkout):
    """The gallery's one-line-per-form variants: one family per form in the summary, the groups of the OBJ, VTK
    and gmsh files, and the facet atoms per family (54 on {100} in the gold cluster)."""
    meshio = pytest.importorskip("meshio")
    for line in commands("variants"):
        sh(line, checkout)
        out = checkout / re.search(r"-C (\S+)", line).group(1)
        s = summary(out)
        with_facets = [f for f in s["families"] if f["planes_on_solid"] > 0]
        forms = [f["label"] for f in with_facets if f["type"] == "S"]
        assert len(forms) == len(set(forms)), forms
        obj = (out / "out.solid.obj").read_text()
        assert len(re.findall(r"^g ", obj, re.M)) == len(with_facets)
        _, arrays = read_vtk(out / "out.solid.vtk")
        assert len(set(arrays["family"])) == len(with_facets)
        assert meshio.read(out / "out.solid.obj").points.shape[0] == s["solid"]["vertices"]
        geo = (out / "out.solid.geo").read_text()
        names = re.findall(r'Physical Surface\("([^"]+)"', geo)
        assert len(names) == len(set(names)) == len(with_facets)
        if s["atoms"] is not None:
            assert s["atoms"]["by_family"] == {"S 1 1 1": 696, "S 1 0 0": 54}
            assert s["atoms"]["count"] == 3101


def test_the_batch_recipe_gives_each_record_its_summary_and_the_same_bytes_under_parallel(checkout):
    if not shutil.which("parallel"):
        pytest.skip("GNU parallel not installed")
    for line in commands("batch"):
        sh(line, checkout)
    out = (checkout / "build/shapes.out.jsonl").read_bytes()
    assert out == (checkout / "build/shapes.parallel.jsonl").read_bytes()
    cube, au = [json.loads(line) for line in out.decode().splitlines()]
    assert (cube["id"], cube["ok"], au["id"], au["ok"]) == ("cube", True, "au", True)
    solid = cube["summary"]["solid"]
    assert (solid["faces"], solid["edges"], solid["vertices"]) == (6, 12, 8)
    assert abs(solid["volume"] - 8.0) < 1e-12
    assert abs(2 * au["summary"]["solid"]["effective_radius"] - 50.0) < 1e-9 * 50
