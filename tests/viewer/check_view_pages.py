"""Opens TAVEX's viewer page in headless chromium and checks what it shows.

    /usr/bin/python3 check_view_pages.py --writer VIEW_HTML_WRITER --examples DIR --out DIR CASE

For the case it builds the run's data independently (make_view_data.py), writes the page with the real
writer, then checks (a) the counts the page sets on <body> after its first frame, (b) screenshots: the solid's
share of the picture and its form colours, (c) through the DevTools protocol: no exception, no console error,
no request other than the page itself, no rendering while idle, and the controls (views, the [h k l] field,
vertex numbers, atoms, facet details, Save PNG). Screenshots stay in the output directory. Exit 77: no chromium.
"""
import argparse
import colorsys
import json
import math
import os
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
from make_view_data import build  # noqa: E402

HOSTILE_TITLE = "Au </script><script>document.body.dataset.pwned = 1</script> \"quoted\" & 'single' <b>"

CASES = {
    "cube": {"example": "cube"},
    "fcc": {"example": "fcc-nanoparticle"},
    "supported": {"example": "supported-particle"},
    "atoms": {"example": "atomistic-fcc"},
    # Past the sphere limit: the atoms as points.
    "points": {"example": "atomistic-fcc", "lattice_constant": 0.105},
    "title": {"example": "fcc-nanoparticle", "title": HOSTILE_TITLE},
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


def button(dev, label):
    dev.evaluate(f"[...document.querySelectorAll('button')].find(b => b.textContent === {json.dumps(label)}).click()")
    dev.pump(0.3)


def facet_at_centre(dev):
    """Moves the mouse to the middle of the canvas; returns the plane index the page reports."""
    box = dev.evaluate("(() => { const r = document.querySelector('canvas').getBoundingClientRect();"
                       " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    for x in (box[0] - 1, box[0]):
        dev.call("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": box[1]})
    dev.pump(0.3)
    return dev.evaluate("document.body.dataset.facet")


def facing_plane(data, direction):
    """The plane a ray along -direction through the solid's middle leaves by, when one plane clearly is."""
    d = np.array(direction, float) / np.linalg.norm(direction)
    on = [p for p in data["planes"] if p["vertices"]]
    dots = sorted(((np.dot(p["normal"], d), p["index"]) for p in on), reverse=True)
    return dots[0][1] if dots[0][0] - dots[1][0] > 0.05 else None


def interact(dev, data, out, name):
    atoms_n = len(data["atoms"]["positions"]) if data["atoms"] else 0
    # Views: along [001] the middle of the picture is the facet that faces +z.
    button(dev, "[001]")
    expect = facing_plane(data, [0, 0, 1])
    got = facet_at_centre(dev)
    check(got == str(expect), f"{name}: [001] view, the facet in the middle is plane {expect} (page: {got})")
    details = dev.evaluate("document.getElementById('details').textContent")
    plane = next(p for p in data["planes"] if str(p["index"]) == got) if got else None
    check(plane is not None and f"({' '.join(map(str, plane['hkl']))})" in details and "beta" in details,
          f"{name}: facet details name its (h k l) and beta: {details!r}")
    # The text field: "1 1 1" and Enter.
    dev.evaluate("(() => { const f = document.querySelector('input'); f.value = '1 1 1';"
                 " f.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true})); })()")
    dev.pump(0.3)
    expect = facing_plane(data, [1, 1, 1])
    if expect is not None:
        got = facet_at_centre(dev)
        check(got == str(expect), f"{name}: '1 1 1' + Enter, the facet in the middle is plane {expect} (page: {got})")
    dev.evaluate("(() => { const f = document.querySelector('input'); f.value = '1 x';"
                 " f.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true})); })()")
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
    # Atoms on and off.
    if atoms_n:
        button(dev, "Atoms")
        check(dev.evaluate("document.body.dataset.atoms") == "0", f"{name}: Atoms off: none drawn")
        button(dev, "Atoms")
        check(dev.evaluate("document.body.dataset.atoms") == str(atoms_n), f"{name}: Atoms on again: {atoms_n}")
    # Idle: no frame is asked for while nothing changes.
    before = dev.evaluate("window.__frames")
    dev.pump(1.5)
    after = dev.evaluate("window.__frames")
    check(before == after, f"{name}: no rendering while idle ({before} then {after} frames asked)")
    # Save PNG: a download of the canvas.
    downloads = Path(tempfile.mkdtemp(prefix="tavex-dl-", dir=out))
    dev.call("Browser.setDownloadBehavior", {"behavior": "allowAndName", "downloadPath": str(downloads),
                                             "eventsEnabled": True}, session=False)
    button(dev, "Save PNG")
    deadline = time.monotonic() + 20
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


def main():
    ap = argparse.ArgumentParser()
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
    data = build(args.examples / case["example"], case.get("title"), case.get("lattice_constant"))
    (out / "data.json").write_text(json.dumps(data))
    subprocess.run([args.writer, str(out), data["title"], str(out / "data.json")], check=True)
    page = out / "out.view.html"
    url = page.as_uri()
    facets = sum(1 for p in data["planes"] if len(p["vertices"]) >= 3)
    atoms_n = len(data["atoms"]["positions"]) if data["atoms"] else 0
    print(f"{name}: {page} ({page.stat().st_size} bytes), {facets} facets, {atoms_n} atoms")

    # (a) The state after the first frame, from the DOM after scripts.
    dom = BodyAndTitle()
    dom.feed(chromium.dump_dom(url))
    want = {"data-ready": "1", "data-facets": str(facets), "data-edges": str(len(data["edges"])),
            "data-vertices": str(len(data["vertices"])), "data-atoms": str(atoms_n),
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
    forms = sum(1 for f in data["families"] if f["type"] != "B" and f["planes_on_solid"])
    if atoms_n:
        check(shot["red"] > 0.01, f"{name}: the atoms show ({shot['red']:.1%} of the picture)")
    else:
        distinct = len({tuple(sorted(abs(x) for x in f["hkl"])) for f in data["families"]
                        if f["type"] != "B" and f["planes_on_solid"]})
        check(shot["clusters"] == distinct, f"{name}: {shot['clusters']} form colours seen, {distinct} forms"
              f" ({forms} families)")
    if name in ("supported", "fcc"):  # fcc: the same check must fail without a base
        below = analyse(chromium.screenshot(url + "#view=0,0,-1", out / f"{name}-below.png"))
        has_base = any(f["type"] == "B" for f in data["families"])
        check((below["grey"] > 0.05) == has_base, f"{name}: seen from below, the base colour covers "
              f"{below['grey']:.1%} (base facet: {has_base})")

    # (c) Errors, requests and the controls, over the DevTools protocol.
    with chromium.DevTools() as dev:
        for domain in ("Runtime", "Log", "Network", "Page"):
            dev.call(f"{domain}.enable")
        dev.call("Page.addScriptToEvaluateOnNewDocument", {"source":
                 "window.__frames = 0; const raf = window.requestAnimationFrame.bind(window);"
                 " window.requestAnimationFrame = (f) => { window.__frames++; return raf(f); };"})
        dev.call("Page.navigate", {"url": url})
        dev.wait_for("document.body && document.body.dataset.ready === '1'", timeout=60)
        check(dev.evaluate("document.title") == data["title"], f"{name}: document.title over DevTools")
        interact(dev, data, out, name)
        dev.pump(0.5)
        errors = dev.errors()
        check(not errors, f"{name}: no exception or console error {errors}")
        others = [u for u in dev.requests() if u != url and not u.startswith("data:")]
        check(not others, f"{name}: no request but the page itself {others}")
    print(f"{name}: {'FAILED: ' + '; '.join(failures) if failures else 'all checks passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
