#!/usr/bin/env python3
"""Render PDF pages with two rasterisers and measure how far they differ.

For every (file, page, dpi) both commands write a PPM; the figure is the share of
2 x 2 pixel blocks whose mean grey values differ by more than 64 (pages whose sizes
differ by more than 2 pixels in either direction count as 100%), and the ink figure the
same share over the blocks that hold ink (mean grey below 250) in either picture, so that
a sparse page cannot pass with its text missing. A page is faithful when the figure is at
most 2% and the ink figure at most 15%. Writes a TSV of figures, one PNG strip per page
(ours | peer | difference) and an HTML index.

Only the standard library is used; pixel work is done on whole byte strings and
big integers (one 32-bit lane per block), so a page costs a few tens of milliseconds.
"""

import argparse
import concurrent.futures
import html
import os
import re
import shlex
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

PRESETS = {
    "vexlarion": "{vexlarion} render {file} -o {out} --page {page} --dpi {dpi} --annots",
    "mutool": "mutool draw -q -r {dpi} -o {out} {file} {page}",
    "pdftoppm": "pdftoppm -r {dpi} -f {page} -l {page} -singlefile {file} {outbase}",
}

GREY_LIMIT = 64          # block means must differ by more than this
INK_GREY = 250           # a block whose mean grey is below this holds ink
FAITHFUL_FIGURE = 2.0    # a faithful page: figure at most this ...
FAITHFUL_INK = 15.0      # ... and ink figure at most this
SIZE_SLACK = 2           # pixels of size difference tolerated before a page counts as 100%
# Grey = (77 R + 150 G + 29 B) / 256; a block sum holds four pixels, so one grey level is 1024.
W_R, W_G, W_B = 77, 150, 29
BLOCK_UNIT = 4 * 256
LANE_BYTES = 4


# ---------------------------------------------------------------------------
# Pixel files

class Image:
    """An 8-bit RGB image, rows top-down, no padding."""

    __slots__ = ("width", "height", "rgb")

    def __init__(self, width, height, rgb):
        if len(rgb) != width * height * 3:
            raise ValueError("pixel data does not match %dx%d" % (width, height))
        self.width, self.height, self.rgb = width, height, bytes(rgb)

    def row(self, y):
        stride = self.width * 3
        return self.rgb[y * stride:(y + 1) * stride]


def parse_pnm(data):
    """Decode a binary PGM (P5) or PPM (P6), 8 or 16 bits, into an Image."""
    if len(data) < 2 or data[0:1] != b"P" or data[1:2] not in (b"5", b"6"):
        raise ValueError("not a binary PGM/PPM file")
    channels = 3 if data[1:2] == b"6" else 1
    values, pos = [], 2
    while len(values) < 3:
        while pos < len(data) and data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            end = data.find(b"\n", pos)
            pos = len(data) if end < 0 else end + 1
            continue
        start = pos
        while pos < len(data) and data[pos:pos + 1].isdigit():
            pos += 1
        if start == pos:
            raise ValueError("bad PNM header")
        values.append(int(data[start:pos]))
    pos += 1  # the single white-space character before the raster
    width, height, maxval = values
    if width <= 0 or height <= 0 or not 0 < maxval < 65536:
        raise ValueError("bad PNM dimensions")
    sample_bytes = 1 if maxval < 256 else 2
    count = width * height * channels
    raster = data[pos:pos + count * sample_bytes]
    if len(raster) != count * sample_bytes:
        raise ValueError("truncated PNM raster")
    if sample_bytes == 2:
        raster = raster[0::2]  # big-endian samples: keep the high byte
    if maxval not in (255, 65535):
        scale = bytes(min(255, (v * 255 + maxval // 2) // maxval) for v in range(256))
        raster = raster.translate(scale)
    if channels == 1:
        rgb = bytearray(count * 3)
        rgb[0::3] = raster
        rgb[1::3] = raster
        rgb[2::3] = raster
        raster = rgb
    return Image(width, height, raster)


def read_pnm(path):
    with open(path, "rb") as f:
        return parse_pnm(f.read())


def write_ppm(path, image):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (image.width, image.height))
        f.write(image.rgb)


def png_bytes(width, height, rows, level=3):
    """Encode 8-bit RGB rows (an iterable of byte strings) as a PNG file."""
    def chunk(kind, payload):
        return (struct.pack(">I", len(payload)) + kind + payload +
                struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    if len(raw) != height * (width * 3 + 1):
        raise ValueError("row data does not match %dx%d" % (width, height))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, level)) + chunk(b"IEND", b""))


# ---------------------------------------------------------------------------
# The difference figure

def _lanes(samples):
    """A byte string as a big integer with one 32-bit little-endian lane per byte."""
    wide = bytearray(len(samples) * LANE_BYTES)
    wide[0::LANE_BYTES] = samples
    return int.from_bytes(wide, "little")


def _lane_bytes(value, count):
    """The low byte of each of `count` lanes."""
    return value.to_bytes(count * LANE_BYTES, "little")[0::LANE_BYTES]


def block_sums(image, bw, bh):
    """Big integer whose lane k is the weighted grey sum of block k (row-major, bw x bh)."""
    stride, span = image.width * 3, bw * 6
    rgb = image.rgb
    even = b"".join(rgb[2 * k * stride:2 * k * stride + span] for k in range(bh))
    odd = b"".join(rgb[(2 * k + 1) * stride:(2 * k + 1) * stride + span] for k in range(bh))
    total = 0
    for channel, weight in ((0, W_R), (1, W_G), (2, W_B)):
        part = 0
        for rows in (even, odd):
            part += _lanes(rows[channel::6]) + _lanes(rows[channel + 3::6])
        total += weight * part
    return total


class Difference:
    """Figure, block counts and a block-level map of one comparison."""

    __slots__ = ("figure", "blocks", "differing", "ink_figure", "ink_blocks", "ink_differing",
                 "bw", "bh", "classes", "grey")

    def __init__(self, figure, blocks, differing, bw=0, bh=0, classes=b"", grey=b"",
                 ink_blocks=0, ink_differing=0):
        self.figure, self.blocks, self.differing = figure, blocks, differing
        self.bw, self.bh, self.classes, self.grey = bw, bh, classes, grey
        self.ink_blocks, self.ink_differing = ink_blocks, ink_differing
        if ink_blocks:
            self.ink_figure = 100.0 * ink_differing / ink_blocks
        else:
            self.ink_figure = figure  # no ink anywhere: nothing differs, or the sizes do


def sizes_compatible(a, b):
    return abs(a.width - b.width) <= SIZE_SLACK and abs(a.height - b.height) <= SIZE_SLACK


def compare_images(ours, peer):
    """Compare over the common top-left area. Classes per block: 0 same, 1 ours lighter,
    2 ours darker; grey is the peer's block mean."""
    if not sizes_compatible(ours, peer):
        return Difference(100.0, 0, 0)
    bw = min(ours.width, peer.width) // 2
    bh = min(ours.height, peer.height) // 2
    n = bw * bh
    if n == 0:
        return Difference(0.0, 0, 0)
    a, b = block_sums(ours, bw, bh), block_sums(peer, bw, bh)
    ones = int.from_bytes(b"\x01\x00\x00\x00" * n, "little")
    # Lane value (x + bias) has bit 31 set exactly when x > limit; |x| < 2^18, so no
    # lane ever borrows from or carries into its neighbour.
    bias = ((1 << 31) - GREY_LIMIT * BLOCK_UNIT - 1) * ones
    lighter = ((a - b + bias) >> 31) & ones
    darker = ((b - a + bias) >> 31) & ones
    classes = _lane_bytes(lighter + 2 * darker, n)
    differing = n - classes.count(0)
    grey = _lane_bytes((b >> 10) & (255 * ones), n)
    # Ink: block sum below INK_GREY * BLOCK_UNIT, i.e. (threshold - sum) > 0.
    threshold = INK_GREY * BLOCK_UNIT * ones
    zero_bias = ((1 << 31) - 1) * ones
    ink = (((threshold - a + zero_bias) >> 31) | ((threshold - b + zero_bias) >> 31)) & ones
    ink_blocks = n - _lane_bytes(ink, n).count(0)
    ink_differing = n - _lane_bytes(ink & (lighter | darker), n).count(0)
    return Difference(100.0 * differing / n, n, differing, bw, bh, classes, grey,
                      ink_blocks, ink_differing)


# ---------------------------------------------------------------------------
# Pictures for people

_FADE = bytes(63 - (255 - g) * 2 // 9 for g in range(256))   # 6-bit light grey level
_CLASS_BITS = bytes([0, 64, 128] + [0] * 253)
# Combined byte: class in bits 6-7, faded grey in bits 0-5. Lighter (ink missing in ours)
# is blue, darker (extra ink in ours) red, agreement a light copy of the peer.
_MARK = {1: (0, 90, 255), 2: (220, 0, 0)}


def _channel_table(channel):
    table = []
    for v in range(256):
        cls, level = v >> 6, v & 63
        table.append(_MARK[cls][channel] if cls in _MARK else 255 - (63 - level) * 4)
    return bytes(table)


_CHANNEL_TABLES = [_channel_table(c) for c in range(3)]


def difference_image(diff):
    """The block map upscaled to pixels (2 x 2 per block)."""
    n = diff.bw * diff.bh
    fade = int.from_bytes(diff.grey.translate(_FADE), "little")
    marks = int.from_bytes(diff.classes.translate(_CLASS_BITS), "little")
    combined = (fade + marks).to_bytes(n, "little")
    up = bytearray(n * 6)
    for c in range(3):
        channel = combined.translate(_CHANNEL_TABLES[c])
        up[c::6] = channel
        up[c + 3::6] = channel
    span = diff.bw * 6
    rows = bytearray()
    for k in range(diff.bh):
        row = up[k * span:(k + 1) * span]
        rows += row
        rows += row
    return Image(diff.bw * 2, diff.bh * 2, rows)


def strip_png(images, gap=8):
    """Images side by side on a mid-grey ground, as PNG bytes."""
    images = [im for im in images if im is not None]
    height = max(im.height for im in images)
    width = sum(im.width for im in images) + gap * (len(images) - 1)
    ground = b"\x80\x80\x80"
    sep = ground * gap

    def rows():
        for y in range(height):
            parts = []
            for im in images:
                parts.append(im.row(y) if y < im.height else ground * im.width)
            yield sep.join(parts)
    return png_bytes(width, height, rows())


# ---------------------------------------------------------------------------
# Running the renderers

def build_command(template, **fields):
    return [token.format(**fields) for token in shlex.split(template)]


def run_renderer(template, out, timeout, **fields):
    """Run one renderer; returns (image or None, seconds, problem text or '', exit status)."""
    outbase = out[:-4] if out.endswith(".ppm") else out
    cmd = build_command(template, out=out, outbase=outbase, **fields)
    start = time.monotonic()
    try:
        proc = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, time.monotonic() - start, "timeout after %gs" % timeout, None
    except OSError as e:
        return None, 0.0, "cannot run %s: %s" % (cmd[0], e.strerror), None
    seconds = time.monotonic() - start
    err = proc.stderr.decode("utf-8", "replace").strip().splitlines()
    detail = ("exit %d" % proc.returncode) if proc.returncode else ""
    if err:
        detail = (detail + ": " if detail else "") + err[0][:160]
    if not os.path.exists(out):
        return None, seconds, detail or "no output", proc.returncode
    try:
        return read_pnm(out), seconds, detail if proc.returncode else "", proc.returncode
    except (OSError, ValueError) as e:
        return None, seconds, "unreadable output: %s" % e, proc.returncode


def slug(path, page, dpi):
    base = re.sub(r"[^A-Za-z0-9._-]+", "_", os.path.normpath(path).lstrip("./"))
    return "%s-p%d-%gdpi" % (base[-120:], page, dpi)


def compare_job(job):
    """Worker: render with both, compare, write the strip. Returns a result dict."""
    path, page, dpi, opts = job
    fields = dict(file=path, page=page, dpi=("%g" % dpi), vexlarion=opts["vexlarion"])
    name = slug(path, page, dpi)
    work = tempfile.mkdtemp(prefix="vxcmp-", dir=opts["tmp"])
    result = dict(path=path, page=page, dpi=dpi, figure=None, ink_figure=None, status="ok",
                  ours_size="",
                  peer_size="", ours_seconds=0.0, peer_seconds=0.0, note="", image="")
    try:
        ours, result["ours_seconds"], ours_note, ours_rc = run_renderer(
            opts["ours"], os.path.join(work, "ours.ppm"), opts["timeout"], **fields)
        peer, result["peer_seconds"], peer_note, _ = run_renderer(
            opts["peer"], os.path.join(work, "peer.ppm"), opts["timeout"], **fields)
        notes = []
        if ours_note:
            notes.append("ours: " + ours_note)
        if peer_note:
            notes.append("peer: " + peer_note)
        result["note"] = "; ".join(notes)
        if ours is not None:
            result["ours_size"] = "%dx%d" % (ours.width, ours.height)
        if peer is not None:
            result["peer_size"] = "%dx%d" % (peer.width, peer.height)
        if peer is None:
            result["status"] = "peer-failed"
            return result
        if ours is None:
            result["status"] = "ours-failed"
            result["figure"] = result["ink_figure"] = 100.0
            diff = None
        else:
            diff = compare_images(ours, peer)
            result["figure"], result["ink_figure"] = diff.figure, diff.ink_figure
            if not sizes_compatible(ours, peer):
                result["status"] = "size-differs"
            elif ours_rc:
                result["status"] = "ours-error"  # an image, but a failure reported
        want = opts["images"]
        if want == "all" or (want == "differing" and result["figure"] > 0):
            pictures = [ours, peer]
            if diff is not None and diff.blocks:
                pictures.append(difference_image(diff))
            rel = os.path.join("img", name + ".png")
            with open(os.path.join(opts["out"], rel), "wb") as f:
                f.write(strip_png(pictures))
            result["image"] = rel
        if opts["keep"]:
            for side in ("ours", "peer"):
                src = os.path.join(work, side + ".ppm")
                if os.path.exists(src):
                    shutil.copy(src, os.path.join(opts["out"], "ppm", "%s.%s.ppm" % (name, side)))
        return result
    except Exception as e:  # a broken page must not stop the run
        result["status"] = "harness-error"
        result["note"] = "%s: %s" % (type(e).__name__, e)
        return result
    finally:
        shutil.rmtree(work, ignore_errors=True)


# ---------------------------------------------------------------------------
# Input and output

def parse_target(text):
    """'FILE' or 'FILE:PAGE' (page 1 by default)."""
    m = re.match(r"^(.*):(\d+)$", text)
    if m and not os.path.exists(text):
        return m.group(1), int(m.group(2))
    return text, 1


_LIMITS_AT_END = re.compile(r"^(.*?\S)\s+(\d+(?:\.\d+)?)%(?:\s+(\d+(?:\.\d+)?)%)?$")


def read_list(path, root, limits=None):
    """(file, page) of every 'PATH [PAGE [LIMIT% [INK%]]]' line; (LIMIT, INK or None) goes to
    limits[(file, page)]."""
    targets = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            limit = None
            m = _LIMITS_AT_END.match(line)
            if m:
                line = m.group(1)
                limit = (float(m.group(2)), float(m.group(3)) if m.group(3) else None)
            parts = line.rsplit(None, 1)
            if len(parts) == 2 and parts[1].isdigit():
                file, page = parts[0], int(parts[1])
            else:
                file, page = line, 1
            if page < 1:
                raise SystemExit("%s:%d: page numbers start at 1" % (path, number))
            if not os.path.isabs(file):
                file = os.path.normpath(os.path.join(root, file))
            targets.append((file, page))
            if limit is not None and limits is not None:
                limits[(file, page)] = limit
    return targets


TSV_FIELDS = ("path", "page", "dpi", "figure", "ink_figure", "status", "faithful", "ours_size",
              "peer_size", "ours_seconds", "peer_seconds", "note")


def format_figure(value):
    return "" if value is None else "%.2f" % value


def is_faithful(r):
    return (r["status"] == "ok" and r["figure"] is not None and r["figure"] <= FAITHFUL_FIGURE
            and r["ink_figure"] <= FAITHFUL_INK)


def write_tsv(path, results):
    with open(path, "w", encoding="utf-8") as f:
        f.write("\t".join(TSV_FIELDS) + "\n")
        for r in results:
            faithful = "" if r["figure"] is None else ("yes" if is_faithful(r) else "no")
            row = dict(r, figure=format_figure(r["figure"]), dpi="%g" % r["dpi"],
                       ink_figure=format_figure(r["ink_figure"]), faithful=faithful,
                       ours_seconds="%.3f" % r["ours_seconds"],
                       peer_seconds="%.3f" % r["peer_seconds"],
                       note=r["note"].replace("\t", " "))
            f.write("\t".join(str(row[k]) for k in TSV_FIELDS) + "\n")


def summary_lines(results):
    lines = []
    for dpi in sorted({r["dpi"] for r in results}):
        rows = [r for r in results if r["dpi"] == dpi]
        figures = [r["figure"] for r in rows if r["figure"] is not None]
        inks = [r["ink_figure"] for r in rows if r["ink_figure"] is not None]
        counts = {}
        for r in rows:
            counts[r["status"]] = counts.get(r["status"], 0) + 1
        text = "%g dpi: %d pages" % (dpi, len(rows))
        if figures:
            text += ", mean %.2f%%, median %.2f%%, max %.2f%%, %d above 1%%" % (
                statistics.fmean(figures), statistics.median(figures), max(figures),
                sum(1 for v in figures if v > 1.0))
            text += "; ink mean %.2f%%, median %.2f%%; faithful %d of %d (%.0f%%)" % (
                statistics.fmean(inks), statistics.median(inks),
                sum(1 for r in rows if is_faithful(r)), len(figures),
                100.0 * sum(1 for r in rows if is_faithful(r)) / len(figures))
        text += "; " + ", ".join("%s %d" % kv for kv in sorted(counts.items()))
        text += "; time ours %.1fs, peer %.1fs" % (sum(r["ours_seconds"] for r in rows),
                                                  sum(r["peer_seconds"] for r in rows))
        lines.append(text)
    return lines


def write_html(path, results, opts):
    ordered = sorted(results, key=lambda r: (-(r["figure"] if r["figure"] is not None else -1),
                                             -(r["ink_figure"] or 0), r["path"], r["page"],
                                             r["dpi"]))
    out = ["<!doctype html><meta charset=utf-8><title>render comparison</title>",
           "<style>body{font:14px sans-serif}td,th{padding:2px 8px;text-align:left;"
           "vertical-align:top}tr:nth-child(even){background:#f3f3f3}"
           "img{max-width:100%;border:1px solid #999}</style>",
           "<h1>Render comparison</h1>",
           "<p>ours: <code>%s</code><br>peer: <code>%s</code></p>" % (
               html.escape(opts["ours"]), html.escape(opts["peer"])),
           "<p>Figure: share of 2&times;2 blocks whose mean grey differs by more than %d "
           "(size difference over %d px: 100%%); ink: the same over the blocks with mean grey "
           "below %d in either picture. Faithful: figure at most %g%% and ink at most %g%%. "
           "Strips show ours, the peer and the "
           "differences: <span style=color:#005aff>blue</span> where ours is lighter, "
           "<span style=color:#dc0000>red</span> where ours is darker.</p>" % (
               GREY_LIMIT, SIZE_SLACK, INK_GREY, FAITHFUL_FIGURE, FAITHFUL_INK),
           "<ul>%s</ul>" % "".join("<li>%s</li>" % html.escape(s)
                                   for s in summary_lines(results)),
           "<table><tr><th>figure</th><th>ink</th><th>status</th><th>file</th><th>page</th>"
           "<th>dpi</th>"
           "<th>ours</th><th>peer</th><th>seconds</th><th>note</th></tr>"]
    for r in ordered:
        link = html.escape(r["image"])
        name = html.escape(r["path"])
        if r["image"]:
            name = "<a href='#%s'>%s</a>" % (link, name)
        out.append("<tr><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%d</td><td>%g</td>"
                   "<td>%s</td><td>%s</td><td>%.2f / %.2f</td><td>%s</td></tr>" % (
                       format_figure(r["figure"]), format_figure(r["ink_figure"]), r["status"],
                       name, r["page"], r["dpi"],
                       r["ours_size"], r["peer_size"], r["ours_seconds"], r["peer_seconds"],
                       html.escape(r["note"])))
    out.append("</table>")
    for r in ordered:
        if r["image"]:
            link = html.escape(r["image"])
            out.append("<h3 id='%s'>%s page %d, %g dpi: %s%%, ink %s%%</h3>"
                       "<img loading=lazy src='%s'>"
                       % (link, html.escape(r["path"]), r["page"], r["dpi"],
                          format_figure(r["figure"]), format_figure(r["ink_figure"]), link))
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def main(argv=None):
    ap = argparse.ArgumentParser(
        description="Compare page renders of our command-line host with a peer renderer.")
    ap.add_argument("targets", nargs="*", metavar="FILE[:PAGE]",
                    help="pages to compare (page 1 when omitted)")
    ap.add_argument("-l", "--list", action="append", default=[],
                    help="file of 'PATH PAGE' lines (# starts a comment); repeatable")
    ap.add_argument("--root", default=".",
                    help="directory that relative paths in list files start from (default .)")
    ap.add_argument("-r", "--dpi", action="append", type=float,
                    help="resolution; repeatable (default 72)")
    ap.add_argument("--vexlarion", default=os.environ.get("VEXLARION", "build/tools/vexlarion"),
                    help="our command-line host (default $VEXLARION or build/tools/vexlarion)")
    ap.add_argument("--ours", default="vexlarion",
                    help="preset (%s) or command template with {file} {page} {dpi} {out} "
                         "{outbase} {vexlarion}; default vexlarion" % ", ".join(PRESETS))
    ap.add_argument("--peer", default="mutool", help="preset or template (default mutool)")
    ap.add_argument("-o", "--out", default="compare-out",
                    help="output directory for results.tsv, index.html and img/")
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 4)
    ap.add_argument("--timeout", type=float, default=120.0, help="seconds per render")
    ap.add_argument("--images", choices=("all", "differing", "none"), default="all",
                    help="which pages get a picture strip (default all)")
    ap.add_argument("--keep", action="store_true", help="also keep both PPMs in OUT/ppm")
    ap.add_argument("--max-figure", type=float,
                    help="exit 1 when a page's figure exceeds this, or a page fails")
    ap.add_argument("--max-ink-figure", type=float,
                    help="ink-figure limit of the pages that are checked (default %g)"
                         % FAITHFUL_INK)
    ap.add_argument("--limits", action="store_true",
                    help="exit 1 when a page's figures exceed the limits its list line gives "
                         "('PATH PAGE LIMIT%% [INK%%]'; INK defaults to --max-ink-figure), or a "
                         "page with a limit fails")
    ap.add_argument("--skip-unavailable", action="store_true",
                    help="exit 77 (a skipped test) when the peer program or a page's file "
                         "is missing")
    args = ap.parse_args(argv)

    targets = [parse_target(t) for t in args.targets]
    limits = {}
    for lst in args.list:
        targets += read_list(lst, args.root, limits)
    if not targets:
        ap.error("no pages given")
    dpis = args.dpi or [72.0]
    if any(d <= 0 for d in dpis):
        ap.error("resolutions must be positive")
    if args.skip_unavailable:
        program = shlex.split(PRESETS.get(args.peer, args.peer))[0]
        missing = [p for p, _ in targets if not os.path.exists(p)]
        if shutil.which(program) is None or missing:
            print("skipped: %s" % ("%s not found" % program if not missing
                                   else "missing " + missing[0]))
            return 77
    vexlarion = args.vexlarion if os.path.isabs(args.vexlarion) else os.path.abspath(args.vexlarion)
    opts = dict(ours=PRESETS.get(args.ours, args.ours), peer=PRESETS.get(args.peer, args.peer),
                vexlarion=vexlarion, timeout=args.timeout, images=args.images,
                keep=args.keep, out=args.out)
    os.makedirs(os.path.join(args.out, "img"), exist_ok=True)
    if args.keep:
        os.makedirs(os.path.join(args.out, "ppm"), exist_ok=True)

    jobs = [(path, page, dpi) for dpi in dpis for path, page in targets]
    results = []
    progress = sys.stderr.isatty()
    with tempfile.TemporaryDirectory(prefix="vxcmp-") as tmp:
        opts["tmp"] = tmp
        with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            futures = [pool.submit(compare_job, job + (opts,)) for job in jobs]
            for done, fut in enumerate(concurrent.futures.as_completed(futures), 1):
                results.append(fut.result())
                if progress:
                    sys.stderr.write("\r%d/%d pages" % (done, len(jobs)))
        if progress:
            sys.stderr.write("\n")
    results.sort(key=lambda r: (r["dpi"], r["path"], r["page"]))
    write_tsv(os.path.join(args.out, "results.tsv"), results)
    write_html(os.path.join(args.out, "index.html"), results, opts)
    for line in summary_lines(results):
        print(line)
    print("results: %s" % os.path.join(args.out, "results.tsv"))
    default_ink = FAITHFUL_INK if args.max_ink_figure is None else args.max_ink_figure
    checked = []
    for r in results:
        limit, ink = limits.get((r["path"], r["page"]), (None, None)) if args.limits else (None, None)
        if limit is None:
            limit = args.max_figure
        if limit is not None:
            checked.append((r, limit, default_ink if ink is None else ink))
    if checked:
        bad = [(r, limit, ink) for r, limit, ink in checked
               if r["status"] not in ("ok", "size-differs") or r["figure"] > limit
               or r["ink_figure"] > ink]
        for r, limit, ink in bad:
            print("over limit: %s page %d at %g dpi: %s %s, ink %s (limits %s, %s)" % (
                r["path"], r["page"], r["dpi"], r["status"], format_figure(r["figure"]),
                format_figure(r["ink_figure"]), format_figure(limit), format_figure(ink)))
        return 1 if bad else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
