"""Checks of the render comparison harness: pixel files, the block figure, PNG output and
a whole run with stand-in renderers."""

import contextlib
import io
import os
import shlex
import struct
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402


def solid(width, height, rgb=(255, 255, 255)):
    return compare.Image(width, height, bytes(rgb) * (width * height))


def with_pixels(image, pixels):
    """A copy of `image` with {(x, y): (r, g, b)} set."""
    data = bytearray(image.rgb)
    for (x, y), value in pixels.items():
        i = (y * image.width + x) * 3
        data[i:i + 3] = bytes(value)
    return compare.Image(image.width, image.height, data)


def grey(level):
    return (level, level, level)


class PnmTest(unittest.TestCase):
    def test_rgb_with_comment(self):
        im = compare.parse_pnm(b"P6\n# made by hand\n2 1\n255\n" + bytes([1, 2, 3, 4, 5, 6]))
        self.assertEqual((im.width, im.height, im.rgb), (2, 1, bytes([1, 2, 3, 4, 5, 6])))

    def test_grey_is_spread_over_three_channels(self):
        im = compare.parse_pnm(b"P5 2 1 255\n" + bytes([7, 200]))
        self.assertEqual(im.rgb, bytes([7, 7, 7, 200, 200, 200]))

    def test_sixteen_bit_keeps_high_byte(self):
        im = compare.parse_pnm(b"P6\n1 1\n65535\n" + bytes([0x12, 0x34, 0xFF, 0x00, 0x00, 0xFF]))
        self.assertEqual(im.rgb, bytes([0x12, 0xFF, 0x00]))

    def test_small_maxval_is_scaled(self):
        im = compare.parse_pnm(b"P5\n2 1\n15\n" + bytes([15, 0]))
        self.assertEqual(im.rgb, bytes([255] * 3 + [0] * 3))

    def test_bad_files(self):
        for data in (b"", b"P3\n1 1\n255\n0 0 0", b"P6\n2 2\n255\n" + bytes(11),
                     b"P6\n0 2\n255\n", b"P6\nx 2\n255\n" + bytes(12)):
            with self.subTest(data=data[:12]):
                with self.assertRaises(ValueError):
                    compare.parse_pnm(data)

    def test_write_and_read_back(self):
        im = with_pixels(solid(3, 2), {(2, 1): (9, 8, 7)})
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "x.ppm")
            compare.write_ppm(path, im)
            back = compare.read_pnm(path)
        self.assertEqual((back.width, back.height, back.rgb), (3, 2, im.rgb))


class FigureTest(unittest.TestCase):
    def test_identical_pages(self):
        im = with_pixels(solid(10, 10), {(3, 3): (0, 0, 0)})
        d = compare.compare_images(im, im)
        self.assertEqual((d.figure, d.blocks, d.differing), (0.0, 25, 0))

    def test_block_mean_threshold(self):
        # One block of 2x2 pixels shifted by a grey difference; only more than 64 counts.
        base = solid(4, 4, grey(200))
        for level, counted in ((136, False), (135, True)):
            with self.subTest(level=level):
                other = with_pixels(base, {(x, y): grey(level) for x in (2, 3) for y in (0, 1)})
                d = compare.compare_images(other, base)
                self.assertEqual(d.differing, 1 if counted else 0)
                self.assertEqual(d.figure, 25.0 if counted else 0.0)

    def test_ink_figure_counts_blocks_with_ink_in_either_picture(self):
        # A white 8x2 page (4 blocks): the peer has ink in blocks 0 and 1, ours in 1 and 2
        # (block 1 the same); blocks 0 and 2 differ. The whole-page figure is 50%, the ink
        # figure 2 of 3 blocks. A nearly white block (grey 251) is not ink.
        base = solid(8, 2)
        peer = with_pixels(base, {(x, y): grey(0) for x in range(0, 4) for y in (0, 1)})
        ours = with_pixels(base, {(x, y): grey(0) for x in range(2, 6) for y in (0, 1)})
        ours = with_pixels(ours, {(x, y): grey(251) for x in (6, 7) for y in (0, 1)})
        d = compare.compare_images(ours, peer)
        self.assertEqual((d.differing, d.ink_blocks, d.ink_differing), (2, 3, 2))
        self.assertAlmostEqual(d.ink_figure, 200.0 / 3)
        self.assertEqual(d.figure, 50.0)

    def test_blank_page_fails_the_ink_figure(self):
        # Sparse text: 1 block of 100 inked; a blank render scores 1% but 100% on ink.
        peer = with_pixels(solid(20, 20), {(x, y): grey(0) for x in (0, 1) for y in (0, 1)})
        d = compare.compare_images(solid(20, 20), peer)
        self.assertEqual((d.figure, d.ink_figure), (1.0, 100.0))
        same = compare.compare_images(peer, peer)
        self.assertEqual((same.figure, same.ink_figure, same.ink_blocks), (0.0, 0.0, 1))

    def test_single_pixel_is_averaged_away(self):
        # 255 levels on one pixel of four is a block mean of 63.75.
        base = solid(2, 2)
        d = compare.compare_images(with_pixels(base, {(0, 0): (0, 0, 0)}), base)
        self.assertEqual(d.differing, 0)
        two = with_pixels(base, {(0, 0): (0, 0, 0), (1, 1): (0, 0, 0)})
        self.assertEqual(compare.compare_images(two, base).differing, 1)

    def test_colours_are_weighted_to_grey(self):
        # Pure blue and black are close in grey; pure green and black are not.
        base = solid(2, 2, (0, 0, 0))
        self.assertEqual(compare.compare_images(solid(2, 2, (0, 0, 255)), base).differing, 0)
        self.assertEqual(compare.compare_images(solid(2, 2, (0, 255, 0)), base).differing, 1)

    def test_lighter_and_darker_blocks_are_told_apart(self):
        base = solid(4, 2, grey(128))
        ours = with_pixels(base, {(x, y): grey(v) for x, v in ((0, 255), (1, 255), (2, 0), (3, 0))
                                  for y in (0, 1)})
        d = compare.compare_images(ours, base)
        self.assertEqual(d.classes, bytes([1, 2]))
        self.assertEqual(d.grey, bytes([128, 128]))

    def test_sizes(self):
        # Within two pixels the common area is compared; beyond, the page counts as 100%.
        cases = [((10, 10), (12, 10), 0.0), ((10, 10), (10, 8), 0.0),
                 ((10, 10), (13, 10), 100.0), ((10, 10), (10, 7), 100.0)]
        for a, b, figure in cases:
            with self.subTest(a=a, b=b):
                d = compare.compare_images(solid(*a), solid(*b))
                self.assertEqual(d.figure, figure)

    def test_odd_edge_is_left_out(self):
        # A 3x3 page has one whole block; the last row and column do not count.
        base = solid(3, 3)
        edge = with_pixels(base, {(2, y): (0, 0, 0) for y in range(3)})
        edge = with_pixels(edge, {(x, 2): (0, 0, 0) for x in range(3)})
        d = compare.compare_images(edge, base)
        self.assertEqual((d.blocks, d.differing), (1, 0))

    def test_large_page_matches_a_plain_count(self):
        # The lane arithmetic must agree with a per-block count done the slow way.
        w, h = 64, 48
        a = bytearray(w * h * 3)
        b = bytearray(w * h * 3)
        for i in range(len(a)):
            a[i] = (i * 37 + (i // 7) * 11) % 256
            b[i] = (i * 53 + (i // 5) * 3) % 256
        ia, ib = compare.Image(w, h, a), compare.Image(w, h, b)

        def mean(im, bx, by):
            s = 0
            for y in (2 * by, 2 * by + 1):
                for x in (2 * bx, 2 * bx + 1):
                    r, g, bl = im.rgb[(y * w + x) * 3:(y * w + x) * 3 + 3]
                    s += 77 * r + 150 * g + 29 * bl
            return s / 1024
        expected = sum(1 for by in range(h // 2) for bx in range(w // 2)
                       if abs(mean(ia, bx, by) - mean(ib, bx, by)) > 64)
        self.assertGreater(expected, 0)
        self.assertEqual(compare.compare_images(ia, ib).differing, expected)


class PngTest(unittest.TestCase):
    def chunks(self, data):
        self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
        pos, out = 8, []
        while pos < len(data):
            (length,) = struct.unpack(">I", data[pos:pos + 4])
            kind, payload = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
            (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
            self.assertEqual(crc, zlib.crc32(kind + payload) & 0xFFFFFFFF)
            out.append((kind, payload))
            pos += 12 + length
        return out

    def test_rows_survive(self):
        rows = [bytes([1, 2, 3, 4, 5, 6]), bytes([7, 8, 9, 10, 11, 12])]
        chunks = self.chunks(compare.png_bytes(2, 2, rows))
        self.assertEqual([k for k, _ in chunks], [b"IHDR", b"IDAT", b"IEND"])
        self.assertEqual(struct.unpack(">IIBBBBB", chunks[0][1]), (2, 2, 8, 2, 0, 0, 0))
        self.assertEqual(zlib.decompress(chunks[1][1]), b"\x00" + rows[0] + b"\x00" + rows[1])

    def test_wrong_row_size_is_refused(self):
        with self.assertRaises(ValueError):
            compare.png_bytes(2, 2, [bytes(6), bytes(5)])

    def test_strip_pads_shorter_images(self):
        data = compare.strip_png([solid(2, 3), solid(1, 1, (0, 0, 0))], gap=1)
        chunks = dict(self.chunks(data))
        self.assertEqual(struct.unpack(">II", chunks[b"IHDR"][:8]), (4, 3))
        raw = zlib.decompress(chunks[b"IDAT"])
        self.assertEqual(raw[1 + 9:1 + 12], b"\x00\x00\x00")            # row 0: the black pixel
        self.assertEqual(raw[13 + 1 + 9:13 + 1 + 12], b"\x80\x80\x80")  # row 1: padding

    def test_difference_image_marks_blocks(self):
        base = solid(4, 2, grey(128))
        ours = with_pixels(base, {(x, y): grey(0) for x in (2, 3) for y in (0, 1)})
        im = compare.difference_image(compare.compare_images(ours, base))
        self.assertEqual((im.width, im.height), (4, 2))
        self.assertEqual(im.row(1)[6:9], bytes([220, 0, 0]))
        r, g, b = im.row(0)[0:3]
        self.assertTrue(r == g == b and r > 128)   # agreement: a light copy of the peer


WRITER = ("import sys; w, h, v = map(int, sys.argv[2:5]); "
          "open(sys.argv[1], 'wb').write(b'P6 %d %d 255\\n' % (w, h) + bytes([v]) * (w * h * 3))")


class RunTest(unittest.TestCase):
    def template(self, size, value):
        return "%s -c %s {out} %d %d %d" % (shlex.quote(sys.executable), shlex.quote(WRITER),
                                            size[0], size[1], value)

    def run_main(self, ours, peer, targets, extra=()):
        with tempfile.TemporaryDirectory() as d:
            listing = os.path.join(d, "pages.txt")
            with open(listing, "w") as f:
                f.write("# comment\n\n" + "".join("%s %d\n" % t for t in targets))
            out = os.path.join(d, "out")
            with contextlib.redirect_stdout(io.StringIO()):
                rc = compare.main(["--list", listing, "--ours", ours, "--peer", peer, "-o", out,
                                   "-j", "2", "-r", "72", "-r", "150"] + list(extra))
            with open(os.path.join(out, "results.tsv")) as f:
                rows = [line.rstrip("\n").split("\t") for line in f]
            pictures = sorted(os.listdir(os.path.join(out, "img")))
            self.assertTrue(os.path.exists(os.path.join(out, "index.html")))
        return rc, rows, pictures

    def test_figures_per_page_and_resolution(self):
        rc, rows, pictures = self.run_main(self.template((20, 10), 0), self.template((20, 10), 255),
                                           [("/a.pdf", 1), ("/b c.pdf", 3)],
                                           ["--max-figure", "50"])
        self.assertEqual(rc, 1)
        self.assertEqual(rows[0][:7], ["path", "page", "dpi", "figure", "ink_figure", "status",
                                       "faithful"])
        self.assertEqual([r[:7] for r in rows[1:]],
                         [["/a.pdf", "1", "72", "100.00", "100.00", "ok", "no"],
                          ["/b c.pdf", "3", "72", "100.00", "100.00", "ok", "no"],
                          ["/a.pdf", "1", "150", "100.00", "100.00", "ok", "no"],
                          ["/b c.pdf", "3", "150", "100.00", "100.00", "ok", "no"]])
        self.assertEqual(len(pictures), 4)

    def test_failures(self):
        fail = "%s -c %s" % (shlex.quote(sys.executable),
                             shlex.quote("import sys; sys.stderr.write('boom\\n'); sys.exit(3)"))
        good = self.template((20, 10), 255)
        rc, rows, _ = self.run_main(fail, good, [("/a.pdf", 1)], ["--max-figure", "100"])
        self.assertEqual(rc, 1)
        self.assertEqual(rows[1][3:7], ["100.00", "100.00", "ours-failed", "no"])
        self.assertIn("ours: exit 3: boom", rows[1][11])
        rc, rows, _ = self.run_main(good, fail, [("/a.pdf", 1)])
        self.assertEqual((rc, rows[1][3:7]), (0, ["", "", "peer-failed", ""]))
        partial = self.template((20, 10), 255) + " && exit 1"
        partial = "sh -c %s" % shlex.quote(partial.replace("{out}", "$0")) + " {out}"
        rc, rows, _ = self.run_main(partial, good, [("/a.pdf", 1)], ["--max-figure", "100"])
        self.assertEqual((rc, rows[1][3:7]), (1, ["0.00", "0.00", "ours-error", "no"]))
        rc, rows, _ = self.run_main(self.template((24, 10), 255), good, [("/a.pdf", 1)])
        self.assertEqual(rows[1][5:9], ["size-differs", "no", "24x10", "20x10"])

    def test_missing_peer_or_file_skips(self):
        good = self.template((20, 10), 255)
        with tempfile.TemporaryDirectory() as d:
            present = os.path.join(d, "a.pdf")
            open(present, "wb").close()
            out = os.path.join(d, "out")
            for peer, target, rc in (("no-such-renderer-here {file}", present, 77),
                                     (good, os.path.join(d, "gone.pdf"), 77),
                                     (good, present, 0)):
                with self.subTest(peer=peer, target=target):
                    with contextlib.redirect_stdout(io.StringIO()):
                        got = compare.main([target, "--ours", good, "--peer", peer, "-o", out,
                                            "--skip-unavailable"])
                    self.assertEqual(got, rc)

    def test_agreement_passes_the_limit(self):
        good = self.template((20, 10), 255)
        rc, rows, pictures = self.run_main(good, good, [("/a.pdf", 2)],
                                           ["--max-figure", "0", "--images", "differing"])
        self.assertEqual((rc, rows[1][3:7], pictures), (0, ["0.00", "0.00", "ok", "yes"], []))



# Writes a page whose top page/4 of the rows are black, the rest white.
SHARE_WRITER = ("import sys; w, h, page = map(int, sys.argv[2:5]); dark = h * page // 4; "
                "open(sys.argv[1], 'wb').write(b'P6 %d %d 255\\n' % (w, h) + "
                "bytes(w * dark * 3) + bytes([255]) * (w * (h - dark) * 3))")


class LimitsTest(unittest.TestCase):
    def test_list_lines_may_end_with_a_limit(self):
        with tempfile.TemporaryDirectory() as d:
            listing = os.path.join(d, "pages.txt")
            with open(listing, "w") as f:
                f.write("a.pdf 2 5%\nb c.pdf 3 0.25%   # a note\nd.pdf 4\ne 1.pdf\nf.pdf 7%\n"
                        "g.pdf 2 1.5% 20%\n")
            limits = {}
            targets = compare.read_list(listing, "/r", limits)
        self.assertEqual(targets, [("/r/a.pdf", 2), ("/r/b c.pdf", 3), ("/r/d.pdf", 4),
                                   ("/r/e 1.pdf", 1), ("/r/f.pdf", 1), ("/r/g.pdf", 2)])
        self.assertEqual(limits, {("/r/a.pdf", 2): (5.0, None), ("/r/b c.pdf", 3): (0.25, None),
                                  ("/r/f.pdf", 1): (7.0, None), ("/r/g.pdf", 2): (1.5, 20.0)})

    def run_limits(self, lines, extra):
        ours = "%s -c %s {out} 20 8 {page}" % (shlex.quote(sys.executable), shlex.quote(SHARE_WRITER))
        peer = "%s -c %s {out} 20 8 255" % (shlex.quote(sys.executable), shlex.quote(WRITER))
        with tempfile.TemporaryDirectory() as d:
            listing = os.path.join(d, "pages.txt")
            with open(listing, "w") as f:
                f.write("".join(line + "\n" for line in lines))
            stdout = io.StringIO()
            with contextlib.redirect_stdout(stdout):
                rc = compare.main(["--list", listing, "--ours", ours, "--peer", peer, "-o",
                                   os.path.join(d, "out"), "-j", "2", "--images", "none"] + extra)
        return rc, stdout.getvalue()

    def test_each_page_is_held_to_its_own_limit(self):
        # Figures: page 1 25%, page 2 50%, page 3 75%; every differing block holds ink, so the
        # ink figures are 100%.
        cases = [
            (["/a.pdf 1 30%", "/a.pdf 2 60%", "/a.pdf 3"], ["--limits", "--max-ink-figure", "100"], 0),
            (["/a.pdf 1 30%", "/a.pdf 2 60%", "/a.pdf 3"], ["--limits"], 1),     # ink default 15%
            (["/a.pdf 1 30% 100%", "/a.pdf 2 60% 100%"], ["--limits"], 0),
            (["/a.pdf 1 30% 100%", "/a.pdf 2 60% 99%"], ["--limits"], 1),
            (["/a.pdf 1 30%", "/a.pdf 2 40%", "/a.pdf 3"], ["--limits"], 1),
            (["/a.pdf 1 20%", "/a.pdf 2 40%"], [], 0),                     # limits only on request
            (["/a.pdf 1 30% 100%", "/a.pdf 3"], ["--limits", "--max-figure", "70",
                                                 "--max-ink-figure", "100"], 1),
            (["/a.pdf 1 30% 100%", "/a.pdf 3 80% 100%"], ["--limits", "--max-figure", "10"], 0),
            (["/a.pdf 1 50% 100%"], ["--limits", "-r", "72", "-r", "150"], 0),  # every resolution
        ]
        for lines, extra, want in cases:
            with self.subTest(lines=lines, extra=extra):
                rc, out = self.run_limits(lines, extra)
                self.assertEqual(rc, want, out)
        rc, out = self.run_limits(["/a.pdf 2 40%"], ["--limits"])
        self.assertIn("over limit: /a.pdf page 2 at 72 dpi: ok 50.00, ink 100.00 "
                      "(limits 40.00, 15.00)", out)


if __name__ == "__main__":
    unittest.main()
