"""Runs tavex on an example with `--export html,json` and checks the page it wrote in headless chromium.

    /usr/bin/python3 check_view_pages.py --tavex TAVEX --writer VIEW_HTML_WRITER --examples DIR --out DIR CASE

For the case it copies the example, runs the real program, then checks (a) the page embeds the run's summary
(plus atoms.positions) with every field the page reads, and the counts the page sets on <body> after its
first frame are the run's (summary and Euler line), (b) screenshots: the solid's share of the picture and its
form colours, (c) through the DevTools protocol: no exception, no console error, no request other than the
page itself, no rendering while idle, the panels show the run's numbers, and the controls work (views, the
[h k l] field, vertex numbers, atoms, facet details, Save PNG). Screenshots stay in the output directory.
Exit 77: no chromium.
"""
import argparse
import colorsys
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from html.parser import HTMLParser
from pathlib import Path

import numpy as np
from PIL import Image

sys.path.insert(0, str(Path(__file__).parent))
import chromium  # noqa: E402

HOSTILE_TITLE = "Au </script><script>document.body.dataset.pwned = 1</script> \"quoted\" & 'single' <b>"
GOLD = ["--length-unit", "nm", "--element", "Au"]

CASES = {
    "cube": {"example": "cube"},
    "fcc": {"example": "fcc-nanoparticle"},
    "supported": {"example": "supported-particle"},
    "atoms": {"example": "atomistic-fcc", "args": GOLD},
    # Past the sphere limit: about a million atoms, drawn as points.
    "points": {"example": "atomistic-fcc", "args": GOLD, "lattice_constant": "0.0605"},
    "title": {"example": "fcc-nanoparticle", "title": HOSTILE_TITLE},
    # The run's data with a `label` on every family and plane (four-index names, say): the page shows them.
    "labels": {"example": "fcc-nanoparticle", "labels": True},
}

# The fields of out.summary.json (JSON-SCHEMA.md, and what the exporter adds: a family's name, a plane's
# type, the base plane and height above it, the hexagonal c); the page reads a subset of them.
SCHEMA = {
    "": {"tavex_version", "length_unit", "title", "families", "planes", "vertices", "edges", "solid", "base",
         "atoms"},
    "families": {"index", "type", "name", "hkl", "w", "code", "planes", "planes_on_solid", "area",
                 "area_fraction", "beta"},
    "planes": {"index", "family", "type", "hkl", "normal", "w", "area", "beta", "barycenter", "vertices"},
    "solid": {"closed", "faces", "edges", "vertices", "area", "volume", "surface_energy",
              "weighted_surface_energy", "anisotropy", "shape_factor", "effective_radius", "edge_length"},
    "base": {"plane", "height", "height_above_base", "base_area", "aspect_ratio"},
    "atoms": {"lattice", "lattice_constant", "count"},
}

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def expected_forms(data):
    """Distinct colours the page must use: forms of the families on the solid, each base on its own."""
    keys = set()
    for f in data["families"]:
        if not f["planes_on_solid"]:
            continue
        if f["type"] == "B":
            keys.add(("B", f["index"]))
        else:
            a = sorted((abs(x) for x in f["hkl"]), reverse=True)
            g = math.gcd(*a) or 1
            keys.add(tuple(x // g for x in a))
    return len(keys)


class BodyAndTitle(HTMLParser):
    def __init__(self):
        super().__init__()
        self.body, self.title, self.h1, self._in = {}, "", "", None

    def handle_starttag(self, tag, attrs):
        if tag == "body":
            self.body = dict(attrs)
        if tag in ("title", "h1"):
            self._in = tag

    def handle_endtag(self, tag):
        self._in = None

    def handle_data(self, d):
        if self._in == "title":
            self.title += d
        elif self._in == "h1":
            self.h1 += d


def analyse(png):
    """Pixel classes of a screenshot: the solid (coloured or grey but not background), hue clusters of the
    coloured part, grey (base) and dark red (atom) shares, and the solid's vertical centre (0..1)."""
    rgb = np.asarray(Image.open(png).convert("RGB"), dtype=float) / 255
    hsv = np.vectorize(colorsys.rgb_to_hsv, otypes=[float, float, float])
    small = rgb[::2, ::2]  # every other pixel is plenty
    h, s, v = hsv(small[..., 0], small[..., 1], small[..., 2])
    background = np.abs(small - np.array([0xf3, 0xf4, 0xf6]) / 255).max(axis=-1) < 0.04
    coloured = (s > 0.3) & (v > 0.15)
    grey = (s < 0.2) & (v > 0.25) & (v < 0.85) & ~background
    red = coloured & ((h < 0.04) | (h > 0.96)) & (s > 0.5)
    solid = coloured | grey
    hist = np.histogram(h[coloured & ~red] * 360, bins=18, range=(0, 360))[0]
    big = hist > 0.02 * max(1, solid.sum())
    # Neighbouring bins are one colour; the hue circle closes.
    clusters = sum(1 for i in range(18) if big[i] and not big[i - 1])
    if big.all():
        clusters = 1
    # The canvas clears to #f3f4f6, the page behind it is darker: the strip along the bottom edge shows
    # whether the canvas followed the window's last size.
    strip = rgb[-4:, rgb.shape[1] // 3: 2 * rgb.shape[1] // 3]
    covered = (np.abs(strip - np.array([0xf3, 0xf4, 0xf6]) / 255).max(axis=-1) < 0.02).mean()
    return {"solid": solid.mean(), "clusters": int(clusters), "grey": grey.mean(), "red": red.mean(),
            "bottom_covered": covered, "size": Image.open(png).size}


SETTLE = "new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))"


def settle(dev):
    """Waits until the frame a change asked for has been drawn (two animation frames later)."""
    dev.evaluate(SETTLE)


def button(dev, label):
    dev.evaluate(f"[...document.querySelectorAll('button')].find(b => b.textContent === {json.dumps(label)}).click()")
    settle(dev)


def type_direction(dev, text):
    dev.evaluate("(() => { const f = document.querySelector('input'); f.value = " + json.dumps(text) + ";"
                 " f.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true})); })()")
    settle(dev)


def facet_at_centre(dev):
    """Moves the mouse to the middle of the canvas; returns the plane index the page reports."""
    box = dev.evaluate("(() => { const r = document.querySelector('canvas').getBoundingClientRect();"
                       " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    for x in (box[0] - 1, box[0]):
        dev.call("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": box[1]})
    settle(dev)
    return dev.evaluate("document.body.dataset.facet")


def facing_plane(data, direction):
    """The plane a ray along -direction through the solid's middle leaves by, when one plane clearly is."""
    d = np.array(direction, float) / np.linalg.norm(direction)
    on = [p for p in data["planes"] if p["vertices"]]
    dots = sorted(((np.dot(p["normal"], d), p["index"]) for p in on), reverse=True)
    return dots[0][1] if dots[0][0] - dots[1][0] > 0.05 else None


def close(text, x, rel=2e-5):
    """Whether a number the page shows (six significant digits) is x."""
    try:
        shown = float(text.split()[0])
    except (ValueError, IndexError):
        return False
    return abs(shown - x) <= rel * max(abs(x), 1e-300)


def table(dev, selector):
    return dev.evaluate(f"[...document.querySelectorAll({json.dumps(selector)})].map(tr =>"
                        " [...tr.children].map(c => c.textContent))")


def form_key(f):
    if f["type"] == "B":
        return ("B", f["index"])
    a = sorted((abs(x) for x in f["hkl"]), reverse=True)
    g = math.gcd(*a) or 1
    return tuple(x // g for x in a)


def check_panels(dev, data, name):
    """The legend and the key measures show the run's numbers: the page read the fields it needed."""
    forms = {}
    for f in data["families"]:
        forms.setdefault(form_key(f), []).append(f)
    want = []
    for key, fams in forms.items():
        label = fams[0].get("label")
        if key[0] == "B":
            title = f"base {label}" if label else f"base ({' '.join(map(str, fams[0]['hkl']))})"
        else:
            title = label or "{" + "".join(map(str, key)) + "}"
        want.append([title, str(sum(f["planes_on_solid"] for f in fams)),
                     f"{100 * sum(f['area_fraction'] for f in fams):.1f} %"])
    rows = [r[1:4] for r in table(dev, ".legend tbody tr")]
    check(rows == want, f"{name}: legend rows (form, facets, area) {rows} == {want}")
    shown = dict(table(dev, ".measures tbody tr"))
    s = data["solid"]
    ok = (shown.get("V") == str(s["vertices"]) and shown.get("F") == str(s["faces"]) and
          shown.get("E") == str(s["edges"]) and close(shown.get("volume", ""), s["volume"]) and
          close(shown.get("area", ""), s["area"]))
    ok = ok and (close(shown.get("aspect ratio", ""), data["base"]["aspect_ratio"]) if data["base"]
                 else shown.get("aspect ratio") == "—")
    ok = ok and (shown.get("atoms") == str(data["atoms"]["count"]) if data["atoms"] else "atoms" not in shown)
    unit = {"angstrom": "Å", "nm": "nm", "bohr": "bohr"}[data["length_unit"]]
    ok = ok and shown.get("volume", "").endswith(f" {unit}³")
    check(ok, f"{name}: key measures {shown} are the run's")


OVERLAPS = """(() => {
  const boxes = ['h1', '.toolbar', '#legend', '#measures'].map(s => [s, document.querySelector(s).getBoundingClientRect()]);
  const out = [];
  for (let i = 0; i < boxes.length; i++) for (let j = i + 1; j < boxes.length; j++) {
    const [a, r] = boxes[i], [b, q] = boxes[j];
    if (r.left < q.right && q.left < r.right && r.top < q.bottom && q.top < r.bottom) out.push(a + ' / ' + b);
  }
  return out;
})()"""


def check_layout(dev, name):
    """Title, toolbar, legend and measures do not cover each other, also in a narrow window where the
    title and the toolbar wrap."""
    for width, height in ((1200, 800), (700, 560)):
        dev.call("Emulation.setDeviceMetricsOverride", {"width": width, "height": height, "deviceScaleFactor": 1,
                                                        "mobile": False})
        settle(dev)
        settle(dev)  # the resize observer's frame, then the one it asked for
        overlaps = dev.evaluate(OVERLAPS)
        check(not overlaps, f"{name}: at {width} x {height} no panel covers another {overlaps}")
    dev.call("Emulation.clearDeviceMetricsOverride")
    settle(dev)


def interact(dev, data, out, name):
    atoms_n = data["atoms"]["count"] if data["atoms"] else 0
    # Views: along [001] the middle of the picture is the facet that faces +z.
    button(dev, "[001]")
    expect = facing_plane(data, [0, 0, 1])
    got = facet_at_centre(dev)
    check(got == str(expect), f"{name}: [001] view, the facet in the middle is plane {expect} (page: {got})")
    plane = next((p for p in data["planes"] if str(p["index"]) == got), None)
    rows = dict(table(dev, "#details tbody tr"))
    ok = plane is not None and rows.get("(h k l)") == f"({' '.join(map(str, plane['hkl']))})" and all(
        close(rows.get(k, ""), plane[k]) for k in ("w", "area", "beta"))
    if plane is not None and "label" in plane:
        ok = ok and rows.get("indices") == plane["label"]
    check(ok, f"{name}: facet details are plane {got}'s (h k l), w, area, beta: {rows}")
    type_direction(dev, "1 1 1")
    expect = facing_plane(data, [1, 1, 1])
    if expect is not None:
        got = facet_at_centre(dev)
        check(got == str(expect), f"{name}: '1 1 1' + Enter, the facet in the middle is plane {expect} (page: {got})")
    type_direction(dev, "1 x")
    check(dev.evaluate("document.querySelector('input').classList.contains('invalid')"),
          f"{name}: a field that is not three numbers is marked invalid")
    button(dev, "Reset")
    # Vertex numbers: one label per vertex, 1..V.
    button(dev, "Vertex numbers")
    labels = dev.evaluate("[...document.querySelectorAll('#labels:not([hidden]) .vertex-label')].map(e => e.textContent)")
    check(labels == [str(i + 1) for i in range(len(data["vertices"]))],
          f"{name}: vertex numbers 1..{len(data['vertices'])} shown ({len(labels or [])} labels)")
    button(dev, "Vertex numbers")
    check(dev.evaluate("document.getElementById('labels').hidden"), f"{name}: vertex numbers hidden again")
    if atoms_n:
        button(dev, "Atoms")
        check(dev.evaluate("document.body.dataset.atoms") == "0", f"{name}: Atoms off: none drawn")
        button(dev, "Atoms")
        check(dev.evaluate("document.body.dataset.atoms") == str(atoms_n), f"{name}: Atoms on again: {atoms_n}")
    # Idle: no frame is asked for while nothing changes (a span of time is what this measures).
    before = dev.evaluate("window.__frames")
    dev.pump(1.5)
    after = dev.evaluate("window.__frames")
    check(before == after, f"{name}: no rendering while idle ({before} then {after} frames asked)")
    # Save PNG: a download of the canvas.
    downloads = Path(tempfile.mkdtemp(prefix="tavex-dl-", dir=out))
    dev.call("Browser.setDownloadBehavior", {"behavior": "allowAndName", "downloadPath": str(downloads),
                                             "eventsEnabled": True}, session=False)
    button(dev, "Save PNG")
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline and not any(
            e["method"] == "Browser.downloadProgress" and e["params"]["state"] == "completed" for e in dev.events):
        dev.pump(0.2)
    files = list(downloads.iterdir())
    names = [e["params"]["suggestedFilename"] for e in dev.events if e["method"] == "Browser.downloadWillBegin"]
    ok = len(files) == 1 and names == ["tavex-view.png"]
    if ok:
        saved = out / f"{name}-saved.png"
        files[0].rename(saved)
        canvas = dev.evaluate("[document.querySelector('canvas').width, document.querySelector('canvas').height]")
        shot = analyse(saved)
        ok = list(shot["size"]) == canvas and shot["solid"] > 0.05
    check(ok, f"{name}: Save PNG downloads tavex-view.png, the canvas with the solid ({names}, {files})")
    if downloads.exists() and not any(downloads.iterdir()):
        downloads.rmdir()


def real_run(tavex, example, run, case):
    """Copies the example to run/, edits its control file as the case asks, runs tavex there with
    `--export html,json`. Returns the summary, the page's embedded data, the Euler counts (F, E, V)."""
    shutil.rmtree(run, ignore_errors=True)
    # The example's inputs only: results of a run made in the folder are not part of it.
    shutil.copytree(example, run, ignore=lambda _, names: [n for n in names if not (
        n in ("Input_TAVEX.input", "options", "README.md") or n.endswith(".facets"))])
    control = run / "Input_TAVEX.input"
    lines = control.read_text().splitlines(keepends=True)
    if "title" in case:
        lines[0] = case["title"] + "\n"
    if "lattice_constant" in case:
        lines[5] = case["lattice_constant"] + lines[5][len(lines[5].split()[0]):]
    control.write_text("".join(lines))
    res = subprocess.run([tavex, "-C", str(run), "--export", "html,json", *case.get("args", [])],
                         capture_output=True, timeout=600, stdin=subprocess.DEVNULL)
    (run / "stdout.txt").write_bytes(res.stdout)
    if res.returncode != 0:
        raise RuntimeError(f"tavex exit {res.returncode}: {res.stderr.decode()[-2000:]}")
    summary = json.loads((run / "out.summary.json").read_text())
    euler = re.search(r"HERE:\s*\n\s*(\d+)\s+-\s+(\d+)\s+\+\s+(\d+)", res.stdout.decode())
    html = (run / "out.view.html").read_text()
    m = re.search(r'<script type="application/json" id="tavex-data">(.*?)</script>', html, re.S)
    embedded = json.loads(m.group(1)) if m else None
    return summary, embedded, tuple(map(int, euler.groups())) if euler else None


def check_data(name, summary, embedded, euler):
    """The page holds the run's summary, plus atoms.positions; the summary has the schema's fields."""
    missing = []
    for part, keys in SCHEMA.items():
        entries = [summary] if part == "" else summary[part] if part in ("families", "planes") else [summary[part]]
        for e in entries:
            if e is not None:
                missing += [f"{part}.{k}" for k in keys - e.keys()]
                extra = e.keys() - keys
                if extra:
                    print(f"note {name}: {part} has fields beyond the schema: {sorted(extra)}")
    check(not missing, f"{name}: the summary has every field of the schema (missing: {sorted(set(missing))})")
    positions = embedded and embedded["atoms"] and embedded["atoms"].pop("positions", None)
    check(embedded == summary, f"{name}: the page embeds out.summary.json of the same run")
    if summary["atoms"]:
        check(positions is not None and len(positions) == summary["atoms"]["count"] and
              all(len(p) == 3 for p in positions[:100]),
              f"{name}: the page holds the {summary['atoms']['count']} atoms' positions")
        embedded["atoms"]["positions"] = positions
    s = summary["solid"]
    check(euler == (s["faces"], s["edges"], s["vertices"]),
          f"{name}: Euler line F, E, V {euler} == summary {(s['faces'], s['edges'], s['vertices'])}")
    return embedded


def labelled(data, out, writer):
    """The run's data with a label on every family and plane, written as a page by the page writer."""
    for f in data["families"]:
        f["label"] = "{" + " ".join(map(str, f["hkl"])) + " <&>}"
    for p in data["planes"]:
        p["label"] = f"({p['hkl'][0]} {p['hkl'][1]} {-p['hkl'][0] - p['hkl'][1]} {p['hkl'][2]})"
    (out / "labelled.json").write_text(json.dumps(data))
    subprocess.run([writer, str(out), data["title"], str(out / "labelled.json")], check=True, timeout=120)
    return out / "out.view.html"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tavex", required=True)
    ap.add_argument("--writer", required=True)
    ap.add_argument("--examples", required=True, type=Path)
    ap.add_argument("--out", required=True, type=Path)
    ap.add_argument("case", choices=sorted(CASES))
    args = ap.parse_args()
    if not os.access(chromium.CHROMIUM, os.X_OK):
        print(f"no chromium at {chromium.CHROMIUM}")
        return 77
    name, case = args.case, CASES[args.case]
    out = (args.out / name).resolve()
    out.mkdir(parents=True, exist_ok=True)
    summary, embedded, euler = real_run(args.tavex, args.examples / case["example"], out / "run", case)
    data = check_data(name, summary, embedded, euler)
    if data is None:
        return 1
    page = labelled(data, out, args.writer) if case.get("labels") else out / "run" / "out.view.html"
    url = page.as_uri()
    s = data["solid"]
    atoms_n = data["atoms"]["count"] if data["atoms"] else 0
    print(f"{name}: {page} ({page.stat().st_size} bytes), F {s['faces']} E {s['edges']} V {s['vertices']}, "
          f"{atoms_n} atoms")

    # (a) The state after the first frame, from the DOM after scripts.
    dom = BodyAndTitle()
    dom.feed(chromium.dump_dom(url))
    want = {"data-ready": "1", "data-facets": str(s["faces"]), "data-edges": str(s["edges"]),
            "data-vertices": str(s["vertices"]), "data-atoms": str(atoms_n),
            "data-forms": str(expected_forms(data))}
    got = {k: dom.body.get(k) for k in want}
    check(got == want, f"{name}: body data-* {got} == {want}")
    check(dom.title == data["title"] and dom.h1 == data["title"], f"{name}: title and heading are {data['title']!r}"
          f" (page: {dom.title!r}, {dom.h1!r})")
    check("data-pwned" not in dom.body, f"{name}: nothing in the title ran as a script")

    # (b) Screenshots.
    shot = analyse(chromium.screenshot(url, out / f"{name}.png"))
    print(f"{name}: screenshot {shot}")
    check(0.08 < shot["solid"] < 0.8, f"{name}: the solid covers {shot['solid']:.1%} of the picture")
    check(shot["bottom_covered"] > 0.99, f"{name}: the canvas fills the resized window to its bottom edge "
          f"({shot['bottom_covered']:.0%} of the bottom strip)")
    if atoms_n:
        check(shot["red"] > 0.01, f"{name}: the atoms show ({shot['red']:.1%} of the picture)")
    else:
        distinct = len({form_key(f) for f in data["families"] if f["type"] != "B" and f["planes_on_solid"]})
        check(shot["clusters"] == distinct, f"{name}: {shot['clusters']} form colours seen, {distinct} forms")
    if name in ("supported", "fcc"):  # fcc: the same check must fail without a base
        below = analyse(chromium.screenshot(url + "#view=0,0,-1", out / f"{name}-below.png"))
        has_base = any(f["type"] == "B" for f in data["families"])
        check((below["grey"] > 0.05) == has_base, f"{name}: seen from below, the base colour covers "
              f"{below['grey']:.1%} (base facet: {has_base})")

    # (c) Errors, requests, the panels and the controls, over the DevTools protocol.
    with chromium.DevTools() as dev:
        for domain in ("Runtime", "Log", "Network", "Page"):
            dev.call(f"{domain}.enable")
        dev.call("Page.addScriptToEvaluateOnNewDocument", {"source":
                 "window.__frames = 0; const raf = window.requestAnimationFrame.bind(window);"
                 " window.requestAnimationFrame = (f) => { window.__frames++; return raf(f); };"})
        dev.call("Page.navigate", {"url": url}, timeout=300)
        # 'error' when the page stopped: fail then, not at the time limit.
        ready = dev.wait_for("document.body && document.body.dataset.ready", timeout=300)
        check(ready == "1", f"{name}: the page is ready over DevTools ({ready!r}: {dev.errors()})")
        if ready != "1":
            return 1
        settle(dev)
        check(dev.evaluate("document.title") == data["title"], f"{name}: document.title over DevTools")
        check_panels(dev, data, name)
        check_layout(dev, name)
        interact(dev, data, out, name)
        errors = dev.errors()
        check(not errors, f"{name}: no exception or console error {errors}")
        others = [u for u in dev.requests() if u != url and not u.startswith("data:")]
        check(not others, f"{name}: no request but the page itself {others}")
    print(f"{name}: {'FAILED: ' + '; '.join(failures) if failures else 'all checks passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
