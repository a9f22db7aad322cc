"""Runs tavex on an example with `--export html,json` and checks the page it wrote in headless chromium.

    /usr/bin/python3 check_view_pages.py --tavex TAVEX --writer VIEW_HTML_WRITER --examples DIR --out DIR CASE

For the case it copies the example, runs the real program, then checks (a) the page embeds the run's summary
(plus atoms.positions, and each atom's cn and site) with every field the page reads, and the state the page
sets on <body> after its first frame is the run's (summary and Euler line), (b) screenshots: the solid's share
of the picture and its form colours, (c) through the DevTools protocol: no exception, no console error, no
request other than the page itself, no rendering while idle, the panels show the run's numbers, and the
controls work, each through its data-* state and the pictures (views, projection, axis triad, facet and vertex
labels, colour by w, atoms by site and coordination, support, the facet details, the view in the URL, Save
PNG). Screenshots stay in the output directory. Exit 77: no chromium.
"""
import argparse
import base64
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
    # The run's data with hostile form names, colours of no palette, a four-index label on every plane.
    "labels": {"example": "fcc-nanoparticle", "labels": True},
    # A hexagonal crystal: forms named with four indices.
    "cobalt": {"example": "cobalt-particle",
               "args": ["--lattice", "hexagonal:2.507,4.069", "--point-group", "6/mmm", "--structure", "hcp",
                        "--element", "Co"]},
}

# The fields of out.summary.json (JSON-SCHEMA.md, and what the exporter adds: a family's name, a plane's
# type, the base plane and height above it, the hexagonal c); the page reads a subset of them.
SCHEMA = {
    "": {"tavex_version", "length_unit", "title", "families", "planes", "vertices", "edges", "solid", "base",
         "atoms"},
    "families": {"index", "type", "name", "hkl", "form", "colour", "w", "code", "planes", "planes_on_solid",
                 "area", "area_fraction", "beta"},
    "planes": {"index", "family", "type", "hkl", "normal", "w", "area", "beta", "barycenter", "vertices"},
    "solid": {"closed", "faces", "edges", "vertices", "area", "volume", "surface_energy",
              "weighted_surface_energy", "anisotropy", "shape_factor", "effective_radius", "edge_length"},
    "base": {"plane", "height", "height_above_base", "base_area", "aspect_ratio"},
    "atoms": {"lattice", "lattice_constant", "count"},
}

failures = []
UNIT = {"angstrom": "Å", "nm": "nm", "bohr": "bohr"}


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def form_name(data, f):
    """A family's form as the legend must write it, read independently of the run's palette: its indices up to
    sign, order and a common factor without a cell, its Miller label (four indices on a hexagonal lattice) with
    one; a base family is its own plane."""
    if f["type"] == "B":
        return "base (" + " ".join(map(str, f["hkl"])) + ")"
    if data["crystal"]:
        return "{" + f["label"].strip("()") + "}"
    a = sorted((abs(x) for x in f["hkl"]), reverse=True)
    g = math.gcd(*a) or 1
    return "{" + " ".join(str(x // g) for x in a) + "}"


def form_key(f):
    return ("B", f["index"]) if f["type"] == "B" else ("S", f["form"])


def expected_forms(data):
    """Distinct colours the page must use: forms of the families on the solid, each base on its own."""
    return len({form_key(f) for f in data["families"] if f["planes_on_solid"]})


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


def hsv(rgb):
    """HSV of an RGB array in [0, 1] (last axis), each in [0, 1]."""
    r, g, b = rgb[..., 0], rgb[..., 1], rgb[..., 2]
    v = rgb.max(axis=-1)
    c = v - rgb.min(axis=-1)
    s = np.where(v > 0, c / np.maximum(v, 1e-12), 0)
    safe = np.maximum(c, 1e-12)
    h = np.where(v == r, ((g - b) / safe) % 6, np.where(v == g, (b - r) / safe + 2, (r - g) / safe + 4)) / 6
    return np.where(c > 0, h, 0), s, v


def pixels(png):
    return np.asarray(Image.open(png).convert("RGB"), dtype=float) / 255


def hue_gap(a, b):
    d = abs(a - b) % 1
    return min(d, 1 - d)


def hex_rgb(colour):
    return np.array([int(colour[i:i + 2], 16) for i in (1, 3, 5)]) / 255


def analyse(png):
    """Pixel classes of a screenshot: the solid (coloured or grey but not background), hue clusters of the
    coloured part, grey (base) and dark red (atom) shares, and the solid's vertical centre (0..1)."""
    rgb = pixels(png) if isinstance(png, (str, Path)) else png
    small = rgb[::2, ::2]  # every other pixel is plenty
    h, s, v = hsv(small)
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
            "bottom_covered": covered, "size": (rgb.shape[1], rgb.shape[0])}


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


def check_panels(dev, data, name):
    """The legend and the key measures show the run's numbers: the page read the fields it needed. The legend
    writes each form as {h k l} ({h k i l} on a hexagonal lattice) in the colour the run gave it."""
    forms = {}
    for f in data["families"]:
        forms.setdefault(form_key(f), []).append(f)
    want = []
    for key, fams in forms.items():
        title = fams[0]["form"] if name == "labels" else form_name(data, fams[0])
        want.append([title, str(sum(f["planes_on_solid"] for f in fams)),
                     f"{100 * sum(f['area_fraction'] for f in fams):.1f} %"])
    rows = [r[1:4] for r in table(dev, ".legend tbody tr")]
    check(rows == want, f"{name}: legend rows (form, facets, area) {rows} == {want}")
    swatches = dev.evaluate("[...document.querySelectorAll('.legend .swatch')].map(e => getComputedStyle(e).backgroundColor)")
    colours = ["rgb(%d, %d, %d)" % tuple(int(fams[0]["colour"][i:i + 2], 16) for i in (1, 3, 5)) for fams in forms.values()]
    check(swatches == colours, f"{name}: the legend's swatches {swatches} are the run's colours {colours}")
    shown = dict(table(dev, ".measures tbody tr"))
    s = data["solid"]
    ok = (shown.get("V") == str(s["vertices"]) and shown.get("F") == str(s["faces"]) and
          shown.get("E") == str(s["edges"]) and close(shown.get("volume", ""), s["volume"]) and
          close(shown.get("area", ""), s["area"]))
    ok = ok and (close(shown.get("aspect ratio", ""), data["base"]["aspect_ratio"]) if data["base"]
                 else shown.get("aspect ratio") == "—")
    ok = ok and (shown.get("atoms") == str(data["atoms"]["count"]) if data["atoms"] else "atoms" not in shown)
    ok = ok and shown.get("volume", "").endswith(f" {UNIT[data['length_unit']]}³")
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


def capture(dev, png):
    """The page as it is now (DevTools screenshot of the window) into png; returns its pixels."""
    png.write_bytes(base64.b64decode(dev.call("Page.captureScreenshot", {"format": "png"}, timeout=120)["data"]))
    return pixels(png)


def body(dev, key):
    return dev.evaluate(f"document.body.dataset.{key}")


def choose(dev, label, value):
    """Sets the legend's select called `label` to `value`, as a user's pick does."""
    dev.evaluate(f"(() => {{ const s = document.querySelector('select[aria-label={json.dumps(label)}]'); "
                 f"s.value = {json.dumps(value)}; s.dispatchEvent(new Event('change')); }})()")
    settle(dev)


def rect(dev, selector):
    return dev.evaluate(f"(() => {{ const r = document.querySelector({json.dumps(selector)}).getBoundingClientRect();"
                        " return [r.left, r.top, r.width, r.height]; })()")


def label_spots(dev, layer, corner=False):
    """Text and position (centre, or top left corner) of the labels shown in one label layer."""
    at = "r.left, r.top" if corner else "r.left + r.width / 2, r.top + r.height / 2"
    return dev.evaluate(f"[...document.querySelectorAll('#{layer}:not([hidden]) > span:not([hidden])')].map(e => {{"
                        f" const r = e.getBoundingClientRect(); return [e.textContent, {at}]; }})")


def drag(dev, start, end, modifiers=0):
    x0, y0 = start
    dev.call("Input.dispatchMouseEvent", {"type": "mousePressed", "x": x0, "y": y0, "button": "left",
                                          "buttons": 1, "clickCount": 1, "modifiers": modifiers})
    for t in (0.25, 0.5, 0.75, 1.0):
        dev.call("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x0 + t * (end[0] - x0),
                                              "y": y0 + t * (end[1] - y0), "button": "left", "buttons": 1,
                                              "modifiers": modifiers})
    dev.call("Input.dispatchMouseEvent", {"type": "mouseReleased", "x": end[0], "y": end[1], "button": "left",
                                          "buttons": 0, "clickCount": 1, "modifiers": modifiers})
    settle(dev)


def click_centre(dev):
    x, y, w, h = rect(dev, "canvas")
    for kind in ("mousePressed", "mouseReleased"):
        dev.call("Input.dispatchMouseEvent", {"type": kind, "x": x + w / 2, "y": y + h / 2, "button": "left",
                                              "buttons": 1 if kind == "mousePressed" else 0, "clickCount": 1})
    settle(dev)


def pointer_away(dev):
    """The pointer off the canvas, onto the heading: no facet under it."""
    x, y, w, h = rect(dev, "h1")
    dev.call("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x + 5, "y": y + h / 2})
    settle(dev)


def view_parts(text):
    parts = dict(p.split("=", 1) for p in text.split("&"))
    return {k: (v if k == "projection" else [float(x) for x in v.split(",")]) for k, v in parts.items()}


def check_details(dev, data, name):
    """Along [001] the facet in the middle is the one facing +z; the box names it once, with units."""
    button(dev, "[001]")
    expect = facing_plane(data, [0, 0, 1])
    got = facet_at_centre(dev)
    check(got == str(expect), f"{name}: [001] view, the facet in the middle is plane {expect} (page: {got})")
    plane = next((p for p in data["planes"] if str(p["index"]) == got), None)
    rows = table(dev, "#details tbody tr")
    shown = dict(rows)
    unit = UNIT[data["length_unit"]]
    ok = plane is not None and [k for k, _ in rows] == ["plane", "indices", "form", "w", "area", "beta"]
    ok = ok and shown["indices"] == plane.get("label", "(" + " ".join(map(str, plane["hkl"])) + ")")
    ok = ok and len({v for _, v in rows}) == len(rows)  # nothing said twice
    ok = ok and shown["w"].endswith(f" {unit}") and shown["area"].endswith(f" {unit}²") and " " not in shown["beta"]
    ok = ok and all(close(shown[k], plane[k]) for k in ("w", "area", "beta"))
    check(ok, f"{name}: facet details: plane {got}'s indices once, its form, w in {unit}, area in {unit}², beta: {rows}")
    pointer_away(dev)


def check_projection(dev, data, out, name):
    """Along [001], orthographic: where a vertex shows on the screen follows from its x and y alone (an
    affine map); with the Perspective toggle its height z moves it too (the nearer, the further out)."""
    xyz = np.array(data["vertices"])
    button(dev, "[001]")
    button(dev, "Vertex numbers")
    for projection in ("orthographic", "perspective"):
        if projection == "perspective":
            button(dev, "Perspective")
        spots = {t: (x, y) for t, x, y in label_spots(dev, "vertex-labels", corner=True)}
        ok = body(dev, "projection") == projection and len(spots) == len(xyz)
        off = math.nan
        if ok:
            screen = np.array([spots[str(i + 1)] for i in range(len(xyz))])
            plane = np.c_[xyz[:, :2], np.ones(len(xyz))]
            fit = np.linalg.lstsq(plane, screen, rcond=None)[0]
            off = np.abs(plane @ fit - screen).max()
            ok = off < 0.5 if projection == "orthographic" else off > 3
        check(ok, f"{name}: {projection}: the vertices' screen spots are {off:.1f} px off an affine map of x, y")
        capture(dev, out / f"{name}-{projection}.png")
    button(dev, "Perspective")
    button(dev, "Vertex numbers")
    check(body(dev, "projection") == "orthographic" and dev.evaluate("document.getElementById('vertex-labels').hidden"),
          f"{name}: orthographic again, vertex numbers hidden again")


def axis_pixels(rgb):
    """Centroids (x right, y down, from the triad's middle) of the red, green and blue axis pixels in the
    triad's corner of a window picture; None for a colour that is not there."""
    k = rgb.shape[1] // 1200 or 1
    side, margin = 96 * k, 8 * k
    corner = rgb[-margin - side: rgb.shape[0] - margin, margin: margin + side]
    h, s, v = hsv(corner)
    strong = (s > 0.55) & (v > 0.45)
    out = {}
    for axis, lo, hi in (("x", -0.03, 0.03), ("y", 0.28, 0.40), ("z", 0.54, 0.60)):
        hh = np.where(h > 0.5, h - 1, h) if axis == "x" else h
        ys, xs = np.nonzero(strong & (hh > lo) & (hh < hi))
        out[axis] = None if len(xs) < 20 else ((xs.mean() - side / 2) / k, (ys.mean() - side / 2) / k)
    return out


def check_triad(dev, out, name):
    """The axes, bottom left: along [001] x points right, y up, z at the viewer; the toggle hides them."""
    button(dev, "[001]")
    axes = axis_pixels(capture(dev, out / f"{name}-axes.png"))
    x, y, z = axes["x"], axes["y"], axes["z"]
    ok = body(dev, "triad") == "1" and None not in (x, y, z)
    ok = ok and x[0] > 10 and abs(x[1]) < 6 and y[1] < -10 and abs(y[0]) < 6 and math.hypot(*z) < 8
    check(ok, f"{name}: along [001] the triad's x points right, y up, z at the viewer {axes}")
    button(dev, "Axes")
    axes = axis_pixels(capture(dev, out / f"{name}-no-axes.png"))
    check(body(dev, "triad") == "0" and all(a is None for a in axes.values()), f"{name}: Axes off: no triad {axes}")
    button(dev, "Axes")


def plane_label(p):
    return p.get("label", "(" + " ".join(map(str, p["hkl"])) + ")")


def hover(dev, x, y):
    """The plane the page reports under the pointer at (x, y)."""
    for dx in (-1, 0):
        dev.call("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x + dx, "y": y})
    settle(dev)
    return body(dev, "facet")


def check_facet_labels(dev, data, name):
    """Facet labels on: one per facet that faces the camera, its indices, each on its own facet (the pointer
    there picks that plane)."""
    by_label = {plane_label(p): str(p["index"]) for p in data["planes"] if p["vertices"]}
    for direction, text in (([0, 0, 1], "[001]"), ([1, 1, 1], "[111]")):
        button(dev, text)
        button(dev, "Facet labels")
        spots = label_spots(dev, "facet-labels")
        d = np.array(direction) / np.linalg.norm(direction)
        facing = sorted(plane_label(p) for p in data["planes"] if p["vertices"] and np.dot(p["normal"], d) > 1e-9)
        misplaced = [t for t, x, y in spots if hover(dev, x, y) != by_label.get(t)]
        pointer_away(dev)
        ok = body(dev, "facetLabels") == "1" and sorted(t for t, _, _ in spots) == facing and not misplaced
        check(ok, f"{name}: {text}: facet labels on the {len(facing)} facing facets ({len(spots)} shown), each on "
              f"its facet (not: {misplaced})")
        button(dev, "Facet labels")
    check(body(dev, "facetLabels") == "0" and not label_spots(dev, "facet-labels"), f"{name}: facet labels off")


def facet_spot(dev, plane):
    """Looks straight at a plane's facet; returns where its middle is on the screen (its label's spot)."""
    type_direction(dev, " ".join(map(str, plane["normal"])))
    button(dev, "Facet labels")
    spot = next(((x, y) for t, x, y in label_spots(dev, "facet-labels") if t == plane_label(plane)), None)
    button(dev, "Facet labels")
    return spot


def patch_hue(rgb, spot):
    """Median hue of a 9 x 9 patch of a window picture around spot (CSS pixels)."""
    k = rgb.shape[1] // 1200 or 1
    cx, cy = int(spot[0] * k), int(spot[1] * k)
    return float(np.median(hsv(rgb[cy - 4: cy + 5, cx - 4: cx + 5])[0]))


def check_energy_colours(dev, data, out, name):
    """Facets by surface energy: the facet of the largest w shows the colour bar's top end, that of the smallest
    its bottom end; by form again: the form's colour."""
    on = [f for f in data["families"] if f["type"] == "S" and f["planes_on_solid"]]
    ws = [f["w"] for f in on]
    choose(dev, "Facets by", "energy")
    ends = dev.evaluate("(() => { const c = document.querySelector('.colour-key canvas'); const g = c.getContext('2d');"
                        " return [[...g.getImageData(0, 5, 1, 1).data], [...g.getImageData(c.width - 1, 5, 1, 1).data]]; })()")
    key = dev.evaluate("document.querySelector('.colour-key').hidden ? null : [...document.querySelectorAll('.colour-key .ends span')].map(e => e.textContent)")
    ok = body(dev, "colour") == "energy" and key is not None and close(key[0], min(ws))
    ok = ok and (close(key[1], max(ws)) if max(ws) > min(ws) else key[1] == "")
    check(ok, f"{name}: by surface energy, the colour bar runs from w {min(ws)} to {max(ws)} ({key})")
    if max(ws) > min(ws):
        lo_hue = hsv(np.array(ends[0][:3]) / 255)[0]
        hi_hue = hsv(np.array(ends[1][:3]) / 255)[0]
        for w, end_hue, end in ((max(ws), hi_hue, "top"), (min(ws), lo_hue, "bottom")):
            plane = max((p for p in data["planes"] if p["type"] == "S" and p["w"] == w and p["vertices"]),
                        key=lambda p: p["area"])
            spot = facet_spot(dev, plane)
            hue = patch_hue(capture(dev, out / f"{name}-energy-{end}.png"), spot)
            check(hue_gap(hue, end_hue) < 0.05, f"{name}: by energy, plane {plane['index']} (w {w}) has the bar's "
                  f"{end} hue ({hue:.3f} vs {end_hue:.3f})")
    choose(dev, "Facets by", "form")
    plane = max((p for p in data["planes"] if p["family"] == on[0]["index"] and p["vertices"]), key=lambda p: p["area"])
    spot = facet_spot(dev, plane)
    hue = patch_hue(capture(dev, out / f"{name}-form.png"), spot)
    want = hsv(hex_rgb(on[0]["colour"]))[0]
    check(body(dev, "colour") == "form" and dev.evaluate("document.querySelector('.colour-key').hidden") and
          hue_gap(hue, want) < 0.05, f"{name}: by form again: {on[0]['form']} in its colour ({hue:.3f} vs {want:.3f})")


def neighbour_counts(atoms):
    """Each atom's neighbours closer than midway between the lattice's first and second shells."""
    a = atoms["lattice_constant"]
    c = atoms.get("c", a)
    # hcp near the ideal c/a: the twelve at a and just below, then the second shell's out-of-plane atoms.
    d1, d2 = {"fcc": (a / math.sqrt(2), a), "bcc": (a * math.sqrt(3) / 2, a), "sc": (a, a * math.sqrt(2)),
              "hcp": (a, math.sqrt(4 * a * a / 3 + c * c / 4))}[atoms["lattice"]]
    p = np.array(atoms["positions"])
    cn = np.zeros(len(p), dtype=int)
    for i in range(0, len(p), 512):
        d = np.linalg.norm(p[i:i + 512, None, :] - p[None, :, :], axis=-1)
        cn[i:i + 512] = (d < (d1 + d2) / 2).sum(axis=1) - 1
    return cn


def check_atom_colours(dev, data, out, name):
    """Atoms by site and by coordination: the key counts the run's atoms of each kind, and the atoms change
    colour (the picture differs from the one-colour one, and the two colourings from each other)."""
    atoms = data["atoms"]
    button(dev, "Reset")
    shots = {"plain": capture(dev, out / f"{name}-atoms-plain.png")}
    solid = np.abs(shots["plain"] - np.array([0xf3, 0xf4, 0xf6]) / 255).max(axis=-1) > 0.06
    for mode, want in (("site", [[k, atoms["sites"][k]] for k in atoms["site_kinds"] if atoms["sites"][k]]),
                       ("cn", [[f"cn {c}", n] for c, n in enumerate(atoms["cn_histogram"]) if n])):
        choose(dev, "Atoms by", mode)
        rows = [[r[1].split(" (")[0], int(r[2])] for r in table(dev, ".atom-key tr")]
        shots[mode] = capture(dev, out / f"{name}-atoms-{mode}.png")
        changed = (np.abs(shots[mode] - shots["plain" if mode == "site" else "site"]).max(axis=-1) > 0.1)[solid].mean()
        check(body(dev, "atomColour") == mode and rows == want and changed > 0.15,
              f"{name}: atoms by {mode}: key {rows} == {want}; {changed:.0%} of the solid's pixels changed colour")
    choose(dev, "Atoms by", "plain")
    check(body(dev, "atomColour") == "plain" and table(dev, ".atom-key tr") == [], f"{name}: atoms in one colour again")


def check_support(dev, data, out, name):
    """A supported particle stands on a translucent slab below its base; off, the slab is gone."""
    if not data["base"] or not any(p["vertices"] for p in data["planes"] if p["type"] == "B"):
        check(body(dev, "support") == "none" and dev.evaluate(
            "[...document.querySelectorAll('button')].find(b => b.textContent === 'Support').disabled"),
            f"{name}: no base facet, no support (data-support {body(dev, 'support')})")
        return
    button(dev, "[100]")
    shots = {}
    for state in ("1", "0"):
        if state == "0":
            button(dev, "Support")
        check(body(dev, "support") == state, f"{name}: data-support {body(dev, 'support')} == {state}")
        rgb = capture(dev, out / f"{name}-support-{state}.png")
        shots[state] = np.abs(rgb - np.array([0xf3, 0xf4, 0xf6]) / 255).max(axis=-1) > 0.06
    x, y, w, h = (int(v) for v in rect(dev, "canvas"))
    middle = slice(w // 4, 3 * w // 4)  # clear of the panels and the triad
    rows = np.nonzero(shots["0"][:, middle].any(axis=1))[0]
    lowest = rows.max() if len(rows) else 0
    below = shots["1"][lowest + 2:, middle].sum()
    check(below > 2000 and not shots["0"][lowest + 2:, middle].any(),
          f"{name}: from the side the support shows below the solid ({below} pixels under row {lowest})")
    button(dev, "Support")


def check_url(dev, data, url, out, name):
    """Every change of the view writes it into the URL; a page opened with that URL shows the same view."""
    x, y, w, h = rect(dev, "canvas")
    mid = (x + w / 2, y + h / 2)
    views = []
    steps = [("[001]", lambda: button(dev, "[001]")),
             ("turn", lambda: drag(dev, mid, (mid[0] + 120, mid[1] + 60))),
             ("zoom", lambda: (dev.call("Input.dispatchMouseEvent", {"type": "mouseWheel", "x": mid[0] + 80,
                                                                      "y": mid[1], "deltaX": 0, "deltaY": -300}),
                               settle(dev))),
             ("pan", lambda: drag(dev, mid, (mid[0] - 90, mid[1] + 40), modifiers=8)),
             ("perspective", lambda: button(dev, "Perspective"))]
    for step, act in steps:
        act()
        dev.wait_for("location.hash.slice(1) === document.body.dataset.view", timeout=10)
        views.append(view_parts(body(dev, "view")))
    changed = {"[001]": views[0]["view"] == [0, 0, 1] and views[0]["up"] == [0, 1, 0],
               "turn": views[1]["view"] != views[0]["view"],
               "zoom": views[2]["zoom"][0] > 1.05 * views[1]["zoom"][0],
               "pan": views[3]["at"] != views[2]["at"] and views[3]["view"] == views[2]["view"],
               "perspective": views[4]["projection"] == "perspective" and views[3]["projection"] == "orthographic"}
    check(all(changed.values()), f"{name}: each view change is in the URL {changed}")
    pointer_away(dev)
    hash_ = dev.evaluate("location.hash")
    before = capture(dev, out / f"{name}-url-before.png")
    dev.call("Page.navigate", {"url": "about:blank"})
    dev.call("Page.navigate", {"url": url + hash_}, timeout=300)
    dev.wait_for("document.body && document.body.dataset.ready === '1'", timeout=300)
    settle(dev)
    after = capture(dev, out / f"{name}-url-after.png")
    again = view_parts(body(dev, "view"))
    same = all(np.allclose(again[k], views[-1][k], atol=2e-4, rtol=2e-4) for k in ("view", "up", "at", "zoom"))
    diff = np.abs(before - after).max(axis=-1)
    check(same and again["projection"] == "perspective" and (diff > 0.1).mean() < 0.002,
          f"{name}: the page opened with {hash_} shows that view ({(diff > 0.1).mean():.2%} of pixels differ)")
    # The short form keeps its meaning: look along [h k l], at the middle, zoom 1.
    dev.call("Page.navigate", {"url": "about:blank"})
    dev.call("Page.navigate", {"url": url + "#view=0,0,2"}, timeout=300)
    dev.wait_for("document.body && document.body.dataset.ready === '1'", timeout=300)
    settle(dev)
    short = view_parts(body(dev, "view"))
    got = facet_at_centre(dev)
    pointer_away(dev)
    check(short["view"] == [0, 0, 1] and short["zoom"] == [1] and short["projection"] == "orthographic" and
          got == str(facing_plane(data, [0, 0, 1])), f"{name}: #view=0,0,2 looks along [001] ({short}, plane {got})")


def check_save_png(dev, out, name):
    """Save PNG: twice the window's pixels, the title and the legend drawn in, not the pinned facet's outline."""
    button(dev, "Reset")
    click_centre(dev)
    pinned = body(dev, "facet")
    shown = capture(dev, out / f"{name}-pinned.png")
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
    check(len(files) == 1 and names == ["tavex-view.png"], f"{name}: Save PNG downloads tavex-view.png ({names}, {files})")
    if len(files) != 1:
        return
    saved = out / f"{name}-saved.png"
    files[0].rename(saved)
    downloads.rmdir()
    x, y, w, h = rect(dev, "canvas")
    picture = pixels(saved)
    check(picture.shape[1::-1] == (2 * w, 2 * h) and analyse(saved)["solid"] > 0.05,
          f"{name}: the saved picture is {picture.shape[1]} x {picture.shape[0]}, twice the {w} x {h} window, with the solid")
    swatches = dev.evaluate("[...document.querySelectorAll('.legend .swatch')].map(e => { const r = e.getBoundingClientRect();"
                            " const c = getComputedStyle(e).backgroundColor.match(/\\d+/g).map(Number);"
                            " return [r.left + r.width / 2, r.top + r.height / 2, c]; })")
    legend_ok = all(np.abs(picture[int(2 * sy), int(2 * sx)] * 255 - c).max() < 3 for sx, sy, c in swatches)
    tx, ty, tw, th = rect(dev, "h1")
    title = picture[int(2 * ty): int(2 * (ty + th)), int(2 * tx): int(2 * (tx + tw))]
    check(legend_ok and (title.max(axis=-1) < 0.3).mean() > 0.03,
          f"{name}: the saved picture has the legend's swatches and the title's text drawn in")
    white = lambda rgb, k: (rgb[int(0.2 * h * k): int(0.8 * h * k), int(0.3 * w * k): int(0.7 * w * k)] > 0.985).all(axis=-1).sum()
    check(pinned and white(shown, 1) > 40 and white(picture, 2) == 0,
          f"{name}: plane {pinned} pinned: its outline on the page ({white(shown, 1)} white pixels), not in the saved "
          f"picture ({white(picture, 2)})")
    click_centre(dev)


def interact(dev, data, url, out, name):
    atoms_n = data["atoms"]["count"] if data["atoms"] else 0

    def each(what, *args):
        """One control's checks; one that cannot go on (a control missing, say) fails alone."""
        try:
            what(dev, *args)
        except (RuntimeError, TimeoutError, KeyError, IndexError, TypeError, ValueError, StopIteration) as e:
            check(False, f"{name}: {what.__name__} stopped: {str(e)[:300]}")

    each(check_details, data, name)
    type_direction(dev, "1 1 1")
    expect = facing_plane(data, [1, 1, 1])
    if expect is not None:
        got = facet_at_centre(dev)
        check(got == str(expect), f"{name}: '1 1 1' + Enter, the facet in the middle is plane {expect} (page: {got})")
        each(pointer_away)
    type_direction(dev, "1 x")
    check(dev.evaluate("document.querySelector('input').classList.contains('invalid')"),
          f"{name}: a field that is not three numbers is marked invalid")
    each(check_projection, data, out, name)
    if not atoms_n:
        each(check_triad, out, name)
        each(check_facet_labels, data, name)
        each(check_energy_colours, data, out, name)
    each(check_support, data, out, name)
    if atoms_n:
        button(dev, "Atoms")
        check(body(dev, "atoms") == "0", f"{name}: Atoms off: none drawn")
        button(dev, "Atoms")
        check(body(dev, "atoms") == str(atoms_n), f"{name}: Atoms on again: {atoms_n}")
        if atoms_n <= 20000:
            each(check_atom_colours, data, out, name)
    # Idle: no frame is asked for while nothing changes (a span of time is what this measures).
    before = dev.evaluate("window.__frames")
    dev.pump(1.5)
    after = dev.evaluate("window.__frames")
    check(before == after, f"{name}: no rendering while idle ({before} then {after} frames asked)")
    each(check_save_png, out, name)
    if name in ("fcc", "supported", "atoms", "cobalt"):
        each(check_url, data, url, out, name)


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
    page_atoms = embedded and embedded["atoms"] or {}
    per_atom = {k: page_atoms.pop(k, None) for k in ("positions", "site_kinds", "cn", "site")}
    check(embedded == summary, f"{name}: the page embeds out.summary.json of the same run")
    if summary["atoms"]:
        atoms, positions = summary["atoms"], per_atom["positions"]
        check(positions is not None and len(positions) == atoms["count"] and all(len(p) == 3 for p in positions[:100]),
              f"{name}: the page holds the {atoms['count']} atoms' positions")
        # The sites, one per position, in the positions' order: the counts the summary gives, and each
        # atom's cn as its neighbours in the page's own positions say.
        cn, site, kinds = per_atom["cn"], per_atom["site"], per_atom["site_kinds"]
        ok = "sites" in atoms and cn is not None and len(cn) == len(site) == atoms["count"]
        ok = ok and sorted(kinds) == sorted(atoms["sites"]) and np.bincount(cn).tolist() == atoms["cn_histogram"]
        ok = ok and all(site.count(i) == atoms["sites"][k] for i, k in enumerate(kinds))
        if ok and atoms["count"] <= 20000:
            page_atoms["positions"] = positions
            recount = neighbour_counts(page_atoms)
            ok = recount.tolist() == cn
        check(ok, f"{name}: the page holds each atom's cn and site, in the positions' order")
        page_atoms.update(per_atom)
    s = summary["solid"]
    check(euler == (s["faces"], s["edges"], s["vertices"]),
          f"{name}: Euler line F, E, V {euler} == summary {(s['faces'], s['edges'], s['vertices'])}")
    return embedded


def labelled(data, out, writer):
    """The run's data with a hostile form name and a colour of its own on every family and a four-index label
    on every plane, written as a page by the page writer."""
    # Colours of no palette: the page must take them, not make its own.
    mine = {}
    for f in data["families"]:
        f["colour"] = mine.setdefault(f["form"], ["#1b9e77", "#d95f02", "#7570b3"][len(mine) % 3])
        f["form"] += " <&>"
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
    supported = any(p["vertices"] for p in data["planes"] if p["type"] == "B")
    want = {"data-ready": "1", "data-facets": str(s["faces"]), "data-edges": str(s["edges"]),
            "data-vertices": str(s["vertices"]), "data-atoms": str(atoms_n),
            "data-forms": str(expected_forms(data)), "data-projection": "orthographic", "data-triad": "1",
            "data-facet-labels": "0", "data-colour": "form", "data-atom-colour": "plain" if atoms_n else "",
            "data-sites": "1" if atoms_n else "0", "data-support": "1" if supported else "none"}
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
        distinct = len({f["form"] for f in data["families"] if f["type"] != "B" and f["planes_on_solid"]})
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
        interact(dev, data, url, out, name)
        errors = dev.errors()
        check(not errors, f"{name}: no exception or console error {errors}")
        # The page itself, with the view in its URL; the saved picture's blob.
        others = [u for u in dev.requests() if u.split("#")[0] != url and not u.startswith(("data:", "blob:"))]
        check(not others, f"{name}: no request but the page itself {others}")
    print(f"{name}: {'FAILED: ' + '; '.join(failures) if failures else 'all checks passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
