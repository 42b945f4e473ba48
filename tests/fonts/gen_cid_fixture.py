#!/usr/bin/python3
"""Writes tests/fonts/data/NimbusSans-CID.cff, a CID-keyed CFF made from a subset of the URW
NimbusSans-Regular.otf (two font dictionaries, local subroutines kept), and its reference outlines
tests/fonts/data/NimbusSans-CID-outlines.txt.gz as fontTools draws them (glyph names are CIDs).

Run by hand (needs python3-fonttools and fonts-urw-base35):  tests/fonts/gen_cid_fixture.py
"""
import copy
import gzip
import io
import os

from fontTools import subset
from fontTools.cffLib import FDArrayIndex, FDSelect, FontDict
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont


SOURCE = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"
OUTDIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
GLYPHS = ["A", "B", "O", "R", "a", "e", "g", "s", "eight", "ampersand", "Aacute", "ccedilla"]

font = TTFont(SOURCE)
opts = subset.Options()
opts.desubroutinize = False
opts.notdef_outline = True
opts.layout_features = []
opts.name_IDs = []
sub = subset.Subsetter(opts)
sub.populate(glyphs=GLYPHS)
sub.subset(font)

cff = font["CFF "].cff
top = cff.topDictIndex[0]
order = font.getGlyphOrder()
# CIDs: glyph index times 3, so that names and glyph positions differ.
cids = {name: i * 3 for i, name in enumerate(order)}
top.ROS = ("Adobe", "Identity", 0)
top.CIDCount = max(cids.values()) + 1
fdarray = FDArrayIndex()
for k in range(2):
    fd = FontDict()
    fd.setCFF2(False)
    fd.Private = copy.deepcopy(top.Private) if k == 0 else top.Private
    fd.Private.Subrs = top.Private.Subrs
    fdarray.append(fd)
top.FDArray = fdarray
sel = FDSelect()
sel.format = 3
sel.gidArray = [1 if i % 2 else 0 for i in range(len(order))]
top.FDSelect = sel
del top.Private
new_names = [".notdef"] + ["cid%05d" % cids[n] for n in order[1:]]
cs = top.CharStrings
rename = dict(zip(order, new_names))
cs.charStrings = {rename[k]: v for k, v in cs.charStrings.items()}
top.charset = new_names
font.setGlyphOrder(new_names)
cff.fontNames = ["NimbusSansCID"]
cff.topDictIndex[0] = top
out = io.BytesIO()
cff.compile(out, font)
data = out.getvalue()
open(os.path.join(OUTDIR, "NimbusSans-CID.cff"), "wb").write(data)

# Reference outlines from the saved program itself.
from fontTools.cffLib import CFFFontSet
check = CFFFontSet()
check.decompile(io.BytesIO(data), None)
ctop = check.topDictIndex[0]
assert hasattr(ctop, "ROS") and len(ctop.FDArray) == 2
gs = ctop.CharStrings
from fontTools.pens.basePen import BasePen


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

    def _closePath(self):
        pass


lines = ["# NimbusSans-CID.cff from " + os.path.basename(SOURCE)]
for name in ctop.charset:
    seg = SegmentPen()
    gs[name].draw(seg)
    lines.append((str(int(name[3:])) if name.startswith("cid") else "0") + " " + "|".join(" ".join(c) for c in seg.contours))
with gzip.GzipFile(os.path.join(OUTDIR, "NimbusSans-CID-outlines.txt.gz"), "wb", mtime=0) as f:
    f.write(("\n".join(lines) + "\n").encode())
print(len(data), "bytes,", len(lines) - 1, "glyphs")
