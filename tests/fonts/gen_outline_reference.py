#!/usr/bin/python3
"""Writes tests/fonts/data/DejaVuSans-outlines.txt.gz: every glyph outline of DejaVu Sans as drawn
by fontTools' (decomposing) RecordingPen from the glyf table, replayed into quadratic segments
with implied on-curve points.

Run by hand (needs python3-fonttools):  tests/fonts/gen_outline_reference.py

Line per glyph:  <gid> <contour>|<contour>...  where a contour is  x,y  followed by  Lx,y  and
Qcx,cy,x,y  segments; coordinates in half font units (rounded). The first line names the font.
"""
import gzip
import hashlib
import os

from fontTools.pens.basePen import BasePen
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont

SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "DejaVuSans-outlines.txt.gz")


def h(v):
    return str(int(round(v * 2)))


class SegmentPen(BasePen):
    def __init__(self):
        super().__init__(None)
        self.contours = []

    def _moveTo(self, p):
        self.contours.append([h(p[0]) + "," + h(p[1])])

    def _lineTo(self, p):
        self.contours[-1].append("L" + h(p[0]) + "," + h(p[1]))

    def _qCurveToOne(self, c, p):
        self.contours[-1].append("Q" + ",".join(h(v) for v in (c[0], c[1], p[0], p[1])))

    def _curveToOne(self, a, b, p):
        raise AssertionError("cubic in a TrueType font")

    def _closePath(self):
        pass


data = open(SOURCE, "rb").read()
font = TTFont(SOURCE)
glyf = font["glyf"]


class _Glyph:
    # The glyph's own coordinates: fontTools' glyph set would shift them by lsb - xMin.
    def __init__(self, name):
        self.name = name

    def draw(self, pen):
        glyf[self.name].draw(pen, glyf, 0)


gs = {name: _Glyph(name) for name in font.getGlyphOrder()}
lines = [f"# {os.path.basename(SOURCE)} {len(data)} {hashlib.sha256(data).hexdigest()} upem {font['head'].unitsPerEm}"]
for gid, name in enumerate(font.getGlyphOrder()):
    rec = DecomposingRecordingPen(gs)
    gs[name].draw(rec)
    seg = SegmentPen()
    rec.replay(seg)
    lines.append(f"{gid} " + "|".join(" ".join(c) for c in seg.contours))
with gzip.GzipFile(OUT, "wb", mtime=0) as f:
    f.write(("\n".join(lines) + "\n").encode())
print(len(lines) - 1, "glyphs,", os.path.getsize(OUT), "bytes")
