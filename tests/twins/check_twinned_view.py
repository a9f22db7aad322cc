"""Runs tavex on a twinned example with `--export html,json` and checks its page in headless chromium.

    /usr/bin/python3 check_twinned_view.py --tavex TAVEX --examples DIR --out DIR decahedron|icosahedron

The page draws the particle's faces (the body's data-* counts are the summary's), no twin plane until asked; the
"Twin planes" button and #twins=1 show the summary's twin boundaries inside the see-through solid (the body says
how many, and the picture turns magenta where they are), a second click hides them; no exception, no console error,
no request. The screenshots stay in the output directory. Exit 77: no chromium.
"""
import argparse
import json
import shutil
import subprocess
import sys
from pathlib import Path

import numpy as np
from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "viewer"))
import chromium  # noqa: E402
from check_view_pages import check, failures  # noqa: E402


def magenta(png):
    """The share of the picture in the twin planes' magenta, also where it tints a facet: red well above green, blue
    not below it (no form colour of these particles)."""
    rgb = np.asarray(Image.open(png).convert("RGB")).astype(int)
    r, g, b = rgb[..., 0], rgb[..., 1], rgb[..., 2]
    return float(((r - g > 40) & (b - g > -5)).mean())


def shot(dev, png):
    import base64
    data = dev.call("Page.captureScreenshot", {"format": "png"}, timeout=120)["data"]
    png.write_bytes(base64.b64decode(data))
    return png


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tavex", required=True)
    ap.add_argument("--examples", required=True, type=Path)
    ap.add_argument("--out", required=True, type=Path)
    ap.add_argument("kind", choices=["decahedron", "icosahedron"])
    a = ap.parse_args()
    if not Path(chromium.CHROMIUM).exists():
        print("no chromium")
        return 77
    example = a.examples / f"twinned-{a.kind}"
    out = (a.out / f"viewer-{a.kind}").resolve()
    if out.exists():
        shutil.rmtree(out)
    shutil.copytree(example, out / "run")
    words = (example / "options").read_text().split()
    res = subprocess.run([a.tavex, "-C", str(out / "run"), *words, "--export", "html,json"], capture_output=True,
                         text=True, timeout=600)
    check(res.returncode == 0, f"{a.kind}: tavex exit 0 ({res.stderr.strip()})")
    if res.returncode:
        return 1
    data = json.loads((out / "run" / "out.summary.json").read_text())
    boundaries = len(data["twinned"]["twin_boundaries"])
    url = (out / "run" / "out.view.html").as_uri()
    with chromium.DevTools() as dev:
        for domain in ("Runtime", "Log", "Network", "Page"):
            dev.call(f"{domain}.enable")
        dev.call("Page.navigate", {"url": url}, timeout=300)
        ready = dev.wait_for("document.body && document.body.dataset.ready", timeout=300)
        check(ready == "1", f"{a.kind}: the page is ready ({ready!r}: {dev.errors()})")
        if ready != "1":
            return 1
        body = dev.evaluate("JSON.stringify(document.body.dataset)")
        state = json.loads(body)
        want = {"facets": str(data["solid"]["faces"]), "edges": str(data["solid"]["edges"]),
                "vertices": str(data["solid"]["vertices"]), "twins": "0"}
        check({k: state.get(k) for k in want} == want, f"{a.kind}: body {state} has {want}")
        dev.pump(0.5)
        plain = magenta(shot(dev, out / f"{a.kind}.png"))
        dev.evaluate("[...document.querySelectorAll('button')].find((b) => b.textContent === 'Twin planes').click()")
        dev.pump(0.5)
        check(dev.evaluate("document.body.dataset.twins") == str(boundaries),
              f"{a.kind}: 'Twin planes' shows the {boundaries} twin boundaries")
        shown = magenta(shot(dev, out / f"{a.kind}-twins.png"))
        check(shown > plain + 0.05, f"{a.kind}: the twin planes turn {shown:.1%} of the picture magenta ({plain:.1%} before)")
        dev.evaluate("[...document.querySelectorAll('button')].find((b) => b.textContent === 'Twin planes').click()")
        dev.pump(0.5)
        check(dev.evaluate("document.body.dataset.twins") == "0", f"{a.kind}: a second click hides them")
        dev.call("Page.navigate", {"url": "about:blank"}, timeout=300)
        dev.wait_for("location.href === 'about:blank'", timeout=300)
        dev.call("Page.navigate", {"url": url + "#view=1,0,0&twins=1"}, timeout=300)
        dev.wait_for("document.body && document.body.dataset.ready === '1'", timeout=300)
        check(dev.evaluate("document.body.dataset.twins") == str(boundaries), f"{a.kind}: #twins=1 opens with them shown")
        errors = dev.errors()
        check(not errors, f"{a.kind}: no exception or console error {errors}")
        others = [u for u in dev.requests() if u.split("#")[0] != url and not u.startswith("data:")]
        check(not others, f"{a.kind}: no request but the page itself {others}")
    print(f"{a.kind}: {'FAILED: ' + '; '.join(failures) if failures else 'all checks passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
