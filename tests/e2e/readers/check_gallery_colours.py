"""A gallery picture keys each form in the colour the run's summary gives it (the palette of the viewer page
and the OBJ materials): every form's colour fills its legend box, exactly.

    check_gallery_colours.py PICTURE.png SUMMARY.json
"""
import json
import sys

from common import check, done, need_module

Image = need_module("PIL.Image")
np = need_module("numpy")

png, summary = sys.argv[1], sys.argv[2]
js = json.load(open(summary))
rgb = np.asarray(Image.open(png).convert("RGB")).astype(int)
# The key, top right: solid boxes of the forms' colours.
key = rgb[: rgb.shape[0] // 4, rgb.shape[1] // 2:]
colours = {}
for f in js["families"]:
    colours.setdefault(("base " if f["type"] == "B" else "") + f["form"], f["colour"])
for form, colour in colours.items():
    want = np.array([int(colour[i:i + 2], 16) for i in (1, 3, 5)])
    n = int((np.abs(key - want).max(axis=-1) == 0).sum())
    check(n >= 100, "%s: its key box in %s (%d pixels of that colour)" % (form, colour, n))
print("gallery: %d forms keyed in the summary's colours" % len(colours))
done()
