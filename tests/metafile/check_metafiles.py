#!/usr/bin/env python3
"""Reads back the metafiles the automation object writes and compares their pictures with the
PNG render of the same page, by the comparison harness's two figures.

Usage: check_metafiles.py RENDER_METAFILES WORKDIR FILE:PAGE...

For each page: the EMF-only, EMF+ only and EMF+ dual files must be well-formed EMF (header,
record sizes, byte and record counts, EOF last), every EMF+ record inside its comments well
framed, and emf2svg-conv must convert each without error. The EMF picture (emf2svg's SVG, drawn
by mutool) and the EMF+ picture (the bitmap object that DrawImage draws, decoded here) must be
faithful to the PNG (drawn by mutool at its own size): at most 2% of 2x2 blocks and 15% of the
inked blocks differing by more than 64 grey levels.
"""
import os
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "compare"))
import compare  # noqa: E402

EMR_HEADER, EMR_EOF, EMR_GDICOMMENT, EMR_STRETCHDIBITS = 1, 14, 70, 81
PLUS_HEADER, PLUS_EOF, PLUS_GETDC, PLUS_OBJECT, PLUS_DRAWIMAGE = 0x4001, 0x4002, 0x4004, 0x4008, 0x401A
PF_32BPP_ARGB = 0x0026200A


class Bad(Exception):
    pass


def emf_records(data):
    """The (type, body) records of an EMF file, checked against its header."""
    if len(data) < 88:
        raise Bad("too short for a header")
    rtype, size = struct.unpack_from("<II", data, 0)
    if rtype != EMR_HEADER or data[40:44] != b" EMF":
        raise Bad("no EMF header")
    nbytes, nrecords = struct.unpack_from("<II", data, 48)
    if nbytes != len(data):
        raise Bad("header says %d bytes, the file has %d" % (nbytes, len(data)))
    records, pos = [], 0
    while pos < len(data):
        rtype, size = struct.unpack_from("<II", data, pos)
        if size < 8 or size % 4 or pos + size > len(data):
            raise Bad("record %d at %d has size %d" % (len(records), pos, size))
        records.append((rtype, data[pos + 8:pos + size]))
        pos += size
    if len(records) != nrecords:
        raise Bad("header says %d records, the file has %d" % (nrecords, len(records)))
    if records[-1][0] != EMR_EOF:
        raise Bad("the last record is not EOF")
    return records


def plus_records(records):
    """The EMF+ records (type, flags, data) of the EMF+ comments."""
    out = []
    for rtype, body in records:
        if rtype != EMR_GDICOMMENT or body[4:8] != b"EMF+":
            continue
        (count,) = struct.unpack_from("<I", body, 0)
        payload = body[8:4 + count]
        pos = 0
        while pos < len(payload):
            ptype, flags, size, dsize = struct.unpack_from("<HHII", payload, pos)
            if size < 12 or size % 4 or pos + size > len(payload) or dsize > size - 12:
                raise Bad("EMF+ record 0x%x at %d is badly framed" % (ptype, pos))
            out.append((ptype, flags, payload[pos + 12:pos + 12 + dsize]))
            pos += size
    return out


def plus_picture(plus, work):
    """The bitmap that the EMF+ DrawImage draws, as an RGB image over white: raw 32 bpp ARGB
    pixels decoded here, a compressed (PNG) one drawn by mutool."""
    kinds = [p[0] for p in plus]
    if not kinds or kinds[0] != PLUS_HEADER or kinds[-1] != PLUS_EOF or PLUS_DRAWIMAGE not in kinds:
        raise Bad("EMF+ records out of order: %s" % ", ".join("0x%x" % k for k in kinds))
    obj = b""
    for ptype, flags, data in plus:
        if ptype == PLUS_OBJECT and flags & 0xFF == 0:
            # A continued object carries its total size first.
            obj += data[4:] if flags & 0x8000 else data
    if len(obj) < 28:
        raise Bad("no image object")
    _, itype, width, height, stride, fmt, btype = struct.unpack_from("<IIiiiII", obj, 0)
    if itype != 1 or btype not in (0, 1):
        raise Bad("image object is not a bitmap")
    if btype == 1:
        png = work + ".png"
        with open(png, "wb") as f:
            f.write(obj[28:])
        image = mutool_image(png, work + ".ppm", 96)
        if (image.width, image.height) != (width, height):
            raise Bad("compressed bitmap is %dx%d, the object says %dx%d" % (image.width, image.height, width, height))
        return image
    if fmt != PF_32BPP_ARGB or stride < width * 4:
        raise Bad("image object is not a 32 bpp ARGB bitmap")
    px = obj[28:]
    if len(px) < stride * height:
        raise Bad("bitmap data is short: %d of %d bytes" % (len(px), stride * height))
    rgb = bytearray(width * height * 3)
    for y in range(height):
        row = px[y * stride:y * stride + width * 4]
        b, g, r, a = row[0::4], row[1::4], row[2::4], row[3::4]
        # Premultiplied over white: c + (255 - a).
        rgb[y * width * 3 + 0:(y + 1) * width * 3:3] = bytes(min(255, c + 255 - al) for c, al in zip(r, a))
        rgb[y * width * 3 + 1:(y + 1) * width * 3:3] = bytes(min(255, c + 255 - al) for c, al in zip(g, a))
        rgb[y * width * 3 + 2:(y + 1) * width * 3:3] = bytes(min(255, c + 255 - al) for c, al in zip(b, a))
    return compare.Image(width, height, rgb)


def run(cmd):
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    if r.returncode != 0:
        raise Bad("%s failed: %s" % (" ".join(cmd), r.stderr.decode(errors="replace").strip()))
    return r


def mutool_image(path, out, dpi):
    run(["mutool", "draw", "-q", "-r", str(dpi), "-o", out, path])
    return compare.read_pnm(out)


def check_page(tool, work, target):
    path, _, page = target.rpartition(":")
    out = os.path.join(work, "%s-%s" % (os.path.basename(path), page))
    os.makedirs(out, exist_ok=True)
    run([tool, path, page, out])
    # A PNG is drawn by mutool at 96 dpi per pixel, one image pixel a device pixel.
    png = mutool_image(os.path.join(out, "page.png"), os.path.join(out, "page.ppm"), 96)
    failures = []
    for name, plus_only in (("emf", False), ("emfplus", True), ("dual", False)):
        emf = os.path.join(out, name + ".emf")
        try:
            records = emf_records(open(emf, "rb").read())
            plus = plus_records(records)
            run(["emf2svg-conv", "-p", "-i", emf, "-o", emf + ".svg"])
            if plus_only:
                picture = plus_picture(plus, emf + "-plus")
            else:
                if name == "dual":
                    plus_picture(plus, emf + "-plus")
                picture = mutool_image(emf + ".svg", emf + ".ppm", 72)
            d = compare.compare_images(picture, png)
            ok = d.figure <= compare.FAITHFUL_FIGURE and d.ink_figure <= compare.FAITHFUL_INK
            print("%s page %s %s: %.2f%% of blocks, %.2f%% of %d inked blocks%s" %
                  (path, page, name, d.figure, d.ink_figure, d.ink_blocks, "" if ok else "  NOT FAITHFUL"))
            if not ok:
                failures.append(name)
        except (Bad, OSError, ValueError, subprocess.TimeoutExpired) as e:
            print("%s page %s %s: %s" % (path, page, name, e))
            failures.append(name)
    return failures


def main(argv):
    if len(argv) < 4:
        print(__doc__)
        return 2
    for tool in ("emf2svg-conv", "mutool"):
        if not shutil.which(tool):
            print("%s not installed: skipped" % tool)
            return 77
    tool, work = argv[1], argv[2]
    targets = [t for t in argv[3:] if os.path.exists(t.rpartition(":")[0]) or print("absent, skipped:", t)]
    failures = []
    for t in targets:
        failures += check_page(tool, work, t)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
