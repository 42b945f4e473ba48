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
import base64
import os
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "compare"))
import compare  # noqa: E402

EMR_HEADER, EMR_EOF, EMR_GDICOMMENT, EMR_STRETCHDIBITS = 1, 14, 70, 81
PLUS_HEADER, PLUS_EOF, PLUS_GETDC, PLUS_OBJECT, PLUS_DRAWIMAGE = 0x4001, 0x4002, 0x4004, 0x4008, 0x401A
PLUS_FILLPATH, PLUS_DRAWPATH, PLUS_RESETCLIP, PLUS_SETCLIPPATH = 0x4014, 0x4015, 0x4031, 0x4033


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


class PlusReader:
    """Plays the EMF+ records this library writes (path, pen and image objects; FillPath,
    DrawPath, DrawImage; ResetClip, SetClipPath) into an SVG document."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.objects = {}
        self.clips = []  # clip path ids of the open groups, outermost first
        self.defs, self.body = [], []
        self.open_groups = 0
        self.serial = 0

    @staticmethod
    def path_data(obj):
        _, count, flags = struct.unpack_from("<III", obj, 0)
        if flags & 0x1800:
            raise Bad("relative or run-length path points are not written here")
        if flags & 0x4000:
            pts = [struct.unpack_from("<hh", obj, 12 + 4 * i) for i in range(count)]
            types = obj[12 + 4 * count:12 + 5 * count]
        else:
            pts = [struct.unpack_from("<ff", obj, 12 + 8 * i) for i in range(count)]
            types = obj[12 + 8 * count:12 + 9 * count]
        if len(types) != count:
            raise Bad("path object is short")
        d, i = [], 0
        while i < count:
            kind = types[i] & 0x07
            if kind == 0:
                d.append("M%.3f %.3f" % pts[i])
            elif kind == 1:
                d.append("L%.3f %.3f" % pts[i])
            elif kind == 3:
                if i + 2 >= count:
                    raise Bad("Bezier segment cut short")
                d.append("C%.3f %.3f %.3f %.3f %.3f %.3f" % (pts[i] + pts[i + 1] + pts[i + 2]))
                i += 2
            else:
                raise Bad("path point type %d" % kind)
            if types[i] & 0x80:
                d.append("Z")
            i += 1
        return " ".join(d)

    @staticmethod
    def colour(argb):
        return "#%06x" % (argb & 0xFFFFFF), ((argb >> 24) & 0xFF) / 255.0

    def pen(self, obj):
        flags, _, width = struct.unpack_from("<IIf", obj, 8)
        pos, cap, join, miter = 20, 0, 0, 10.0
        if flags & 0x1:
            pos += 24
        if flags & 0x2:
            (cap,) = struct.unpack_from("<i", obj, pos)
            pos += 4
        if flags & 0x4:
            pos += 4
        if flags & 0x8:
            (join,) = struct.unpack_from("<I", obj, pos)
            pos += 4
        if flags & 0x10:
            (miter,) = struct.unpack_from("<f", obj, pos)
            pos += 4
        if flags & ~0x1F:
            raise Bad("pen data flags 0x%x are not written here" % flags)
        _, btype, argb = struct.unpack_from("<III", obj, pos)
        if btype != 0:
            raise Bad("pen brush type %d" % btype)
        caps = {0: "butt", 1: "square", 2: "round"}
        joins = {0: "miter", 1: "bevel", 2: "round", 3: "miter"}
        fill, alpha = self.colour(argb)
        return ('stroke="%s" stroke-opacity="%.3f" stroke-width="%.3f" stroke-linecap="%s" stroke-linejoin="%s" '
                'stroke-miterlimit="%.3f" fill="none"' % (fill, alpha, width, caps.get(cap, "butt"),
                                                          joins.get(join, "miter"), max(1.0, miter)))

    def set_clip(self, clips):
        while self.open_groups:
            self.body.append("</g>")
            self.open_groups -= 1
        for d in clips:
            self.serial += 1
            self.defs.append('<clipPath id="c%d"><path d="%s" clip-rule="evenodd"/></clipPath>' % (self.serial, d))
            self.body.append('<g clip-path="url(#c%d)">' % self.serial)
            self.open_groups += 1
        self.clips = clips

    def play(self, plus):
        pending, kinds = b"", [p[0] for p in plus]
        if not kinds or kinds[0] != PLUS_HEADER or kinds[-1] != PLUS_EOF:
            raise Bad("EMF+ records do not run from Header to EndOfFile")
        for ptype, flags, data in plus:
            if ptype == PLUS_OBJECT:
                if flags & 0x8000:
                    # A continued object: each part carries the total size first.
                    (total,) = struct.unpack_from("<I", data, 0)
                    pending += data[4:]
                    if len(pending) < total:
                        continue
                    obj, pending = pending[:total], b""
                else:
                    obj, pending = data, b""
                self.objects[flags & 0xFF] = ((flags >> 8) & 0x7F, obj)
            elif ptype == PLUS_FILLPATH:
                if not flags & 0x8000:
                    raise Bad("FillPath with a brush object")
                fill, alpha = self.colour(struct.unpack_from("<I", data, 0)[0])
                self.body.append('<path d="%s" fill="%s" fill-opacity="%.3f" fill-rule="evenodd"/>' %
                                 (self.path_data(self.object(flags, 3)), fill, alpha))
            elif ptype == PLUS_DRAWPATH:
                pen = self.objects.get(struct.unpack_from("<I", data, 0)[0])
                if pen is None or pen[0] != 2:
                    raise Bad("DrawPath without a pen object")
                self.body.append('<path d="%s" %s/>' % (self.path_data(self.object(flags, 3)), self.pen(pen[1])))
            elif ptype == PLUS_RESETCLIP:
                self.set_clip([])
            elif ptype == PLUS_SETCLIPPATH:
                d = self.path_data(self.object(flags, 3))
                self.set_clip(self.clips + [d] if (flags >> 8) & 0xF == 1 else [d])
            elif ptype == PLUS_DRAWIMAGE:
                self.image(self.object(flags, 5), flags, data)
            elif ptype in (PLUS_HEADER, PLUS_EOF, PLUS_GETDC):
                pass
            else:
                raise Bad("EMF+ record 0x%x is not written here" % ptype)
        self.set_clip([])
        return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                'width="%d" height="%d" viewBox="0 0 %d %d"><defs>%s</defs>%s</svg>' %
                (self.width, self.height, self.width, self.height, "".join(self.defs), "".join(self.body)))

    def object(self, flags, kind):
        obj = self.objects.get(flags & 0xFF)
        if obj is None or obj[0] != kind:
            raise Bad("object %d is not of type %d" % (flags & 0xFF, kind))
        return obj[1]

    def image(self, obj, flags, data):
        _, itype, width, height, _, _, btype = struct.unpack_from("<IIiiiII", obj, 0)
        if itype != 1 or btype != 1 or obj[28:32] != b"\x89PNG":
            raise Bad("image object is not a PNG-compressed bitmap")
        if flags & 0x4000:
            raise Bad("compressed DrawImage rectangles are not written here")
        src = struct.unpack_from("<4f", data, 8)
        dst = struct.unpack_from("<4f", data, 24)
        if src != (0, 0, width, height):
            raise Bad("DrawImage source is not the whole bitmap")
        self.body.append('<image x="%.3f" y="%.3f" width="%.3f" height="%.3f" preserveAspectRatio="none" '
                         'xlink:href="data:image/png;base64,%s"/>' %
                         (dst + (base64.b64encode(obj[28:]).decode(),)))


def plus_picture(records, plus, work):
    """The EMF+ records drawn: played into an SVG here, drawn by mutool over white."""
    left, top, right, bottom = struct.unpack_from("<iiii", records[0][1], 0)
    svg = PlusReader(right - left + 1, bottom - top + 1).play(plus)
    with open(work + ".svg", "w") as f:
        f.write(svg)
    return mutool_image(work + ".svg", work + ".ppm", 72)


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
    for name in ("emf", "emfplus", "dual"):
        emf = os.path.join(out, name + ".emf")
        try:
            records = emf_records(open(emf, "rb").read())
            plus = plus_records(records)
            run(["emf2svg-conv", "-p", "-i", emf, "-o", emf + ".svg"])
            pictures = []
            if name != "emfplus":
                pictures.append(("EMF", mutool_image(emf + ".svg", emf + ".ppm", 72)))
            if name != "emf":
                pictures.append(("EMF+", plus_picture(records, plus, emf + "-plus")))
            for part, picture in pictures:
                d = compare.compare_images(picture, png)
                ok = d.figure <= compare.FAITHFUL_FIGURE and d.ink_figure <= compare.FAITHFUL_INK
                print("%s page %s %s, %s part: %.2f%% of blocks, %.2f%% of %d inked blocks, %d records%s" %
                      (path, page, name, part, d.figure, d.ink_figure, d.ink_blocks, len(records),
                       "" if ok else "  NOT FAITHFUL"))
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
