#!/usr/bin/python3
"""Writes tests/fonts/data/<font>-<kind>-outlines.txt.gz: every glyph outline of the URW Type 1 (.t1)
and OpenType-CFF (.otf) forms of NimbusSans-Regular and NimbusRoman-Italic, as fontTools'
decomposing RecordingPen draws them (accented glyphs composed).

Run by hand (needs python3-fonttools and fonts-urw-base35):  tests/fonts/gen_type1_reference.py

Line per glyph:  <name> <contour>|<contour>...  where a contour is  x,y  followed by  Lx,y  and
Cx1,y1,x2,y2,x,y  segments; coordinates in font units, rounded. The first line names the font.
"""
import gzip
import hashlib
import os

from fontTools.pens.basePen import BasePen
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.t1Lib import T1Font
from fontTools.ttLib import TTFont

T1 = "/usr/share/fonts/type1/urw-base35/"
OT = "/usr/share/fonts/opentype/urw-base35/"
OUTDIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")


def r(v):
    return str(int(round(v)))


class SegmentPen(BasePen):
    def __init__(self):
        super().__init__(None)
        self.contours = []

    def _moveTo(self, p):
        self.contours.append([r(p[0]) + "," + r(p[1])])

    def _lineTo(self, p):
        self.contours[-1].append("L" + r(p[0]) + "," + r(p[1]))

    def _curveToOne(self, a, b, p):
        self.contours[-1].append("C" + ",".join(r(v) for v in (*a, *b, *p)))

    def _qCurveToOne(self, c, p):
        raise AssertionError("quadratic in a PostScript font")

    def _closePath(self):
        pass


def write(path, glyphset, names, out):
    data = open(path, "rb").read()
    lines = [f"# {os.path.basename(path)} {len(data)} {hashlib.sha256(data).hexdigest()}"]
    for name in names:
        rec = DecomposingRecordingPen(glyphset)
        glyphset[name].draw(rec)
        seg = SegmentPen()
        rec.replay(seg)
        lines.append(f"{name} " + "|".join(" ".join(c) for c in seg.contours))
    with gzip.GzipFile(os.path.join(OUTDIR, out), "wb", mtime=0) as f:
        f.write(("\n".join(lines) + "\n").encode())
    print(out, len(names), "glyphs")


for font in ("NimbusSans-Regular", "NimbusRoman-Italic"):
    t1 = T1Font(T1 + font + ".t1")
    gs = t1.getGlyphSet()
    write(T1 + font + ".t1", gs, sorted(gs.keys()), font + "-t1-outlines.txt.gz")
    ot = TTFont(OT + font + ".otf")
    gs = ot.getGlyphSet()
    write(OT + font + ".otf", gs, ot.getGlyphOrder(), font + "-otf-outlines.txt.gz")
