"""A notebook run by nbclient in an ipykernel: the cell `p` shows the viewer page inline (text/html, an iframe
whose srcdoc is the page), `a` is an ase.Atoms; the page inside that iframe draws the solid in chromium."""
import html
import json
import os
import re
import sys

import nbformat
import numpy as np
from nbclient import NotebookClient
from PIL import Image

from conftest import SOURCE_DIR, tavex

CELLS = [
    "import tavex\np = tavex.Particle({(1, 1, 1): 1.283, (1, 0, 0): 1.627}, lattice='cubic:4.08')",
    "p",
    "a = p.atoms(structure='fcc', natoms=500, element='Au')\na",
    "import ase\nisinstance(a, ase.Atoms), len(a), p.area_fraction_dict[(1, 1, 1)]",
]


def run_notebook(tmp_path):
    nb = nbformat.v4.new_notebook(cells=[nbformat.v4.new_code_cell(c) for c in CELLS])
    os.environ["PYTHONPATH"] = os.path.dirname(os.path.dirname(tavex.__file__))
    NotebookClient(nb, kernel_name="python3", timeout=300, resources={"metadata": {"path": str(tmp_path)}}).execute()
    return nb


def test_notebook_shows_the_page_and_atoms(tmp_path):
    nb = run_notebook(tmp_path)
    shown = nb.cells[1].outputs[0]["data"]
    page_html = shown["text/html"]
    assert page_html.startswith("<iframe") and "srcdoc=" in page_html and "<script" not in page_html
    page = html.unescape(re.search(r'srcdoc="([^"]*)"', page_html).group(1))
    assert page.startswith("<!DOCTYPE html>") and '<meta name="generator" content="TAVEX">' in page
    data = json.loads(re.search(r'<script type="application/json" id="tavex-data">(.*?)</script>', page,
                                re.S).group(1))
    p = tavex.Particle({(1, 1, 1): 1.283, (1, 0, 0): 1.627}, lattice="cubic:4.08")
    assert data == json.loads(p._model.summary_json(atom_positions=True))
    assert "Atoms(symbols='Au" in nb.cells[2].outputs[0]["data"]["text/plain"]
    assert nb.cells[3].outputs[0]["data"]["text/plain"] == repr((True, len(p.atoms(structure="fcc", natoms=500)),
                                                                 p.area_fraction_dict[(1, 1, 1)]))
    # The notebook's output in a page of its own, as Jupyter puts it: chromium draws the solid inside the iframe.
    sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "viewer"))
    import chromium
    host = tmp_path / "notebook.html"
    host.write_text(f"<!DOCTYPE html><html><body style='margin:0; background:#fff'>{page_html}</body></html>")
    png = chromium.screenshot(host.as_uri(), str(tmp_path / "notebook.png"), size=(900, 600))
    rgb = np.asarray(Image.open(png).convert("RGB"), dtype=float) / 255
    frame = rgb[:560]
    # The viewer's gold {111} facets and blue {100} facets: strongly coloured pixels of two hues.
    r, g, b = frame[..., 0], frame[..., 1], frame[..., 2]
    gold = (r > 0.5) & (r - b > 0.25) & (g > 0.3)
    blue = (b > 0.4) & (b - r > 0.2)
    assert gold.mean() > 0.02 and blue.mean() > 0.002, (gold.mean(), blue.mean())
