#!/usr/bin/env python3
"""Checks `vexlarion images` against `pdfimages -list`: per page, the images each lists and their
pixel sizes. Both count what they count differently, so the peer's list is brought to what the
library lists: image XObjects (and stencil masks) once per page however often they are drawn;
no inline images, no soft or explicit masks (they are composed into their
image). A composed image takes the larger size of image and mask, so a page whose mask is larger
than its image differs in size and is reported as such.

  python3 tests/compare/images_check.py --vexlarion build/tools/vexlarion [--max-pages N] FILE...
"""
import argparse
import re
import subprocess
import sys
import tempfile


def peer_list(path, pages):
    out = subprocess.run(["pdfimages", "-l", str(pages), "-list", path], capture_output=True, text=True,
                         timeout=120).stdout
    per_page = {}
    for line in out.splitlines()[2:]:
        f = line.split()
        if len(f) < 12 or f[2] not in ("image", "stencil"):
            continue
        if not f[10].isdigit():
            continue  # an inline image
        page, width, height, obj = int(f[0]), int(f[3]), int(f[4]), int(f[10])
        images = per_page.setdefault(page, {})
        images.setdefault(obj, (width, height))
    return per_page


def our_list(tool, path, pages):
    with tempfile.TemporaryDirectory() as tmp:
        run = subprocess.run([tool, "images", path, "--pages", "1-%d" % pages, "-o", tmp + "/x.ppm"],
                             capture_output=True, text=True, timeout=300)
    per_page = {}
    for m in re.finditer(r"^page (\d+) image (\d+): (\d+) x (\d+)", run.stdout, re.M):
        per_page.setdefault(int(m.group(1)), []).append((int(m.group(3)), int(m.group(4))))
    return per_page, run.returncode


def page_count(path):
    out = subprocess.run(["pdfinfo", path], capture_output=True, text=True, timeout=60).stdout
    m = re.search(r"^Pages:\s+(\d+)", out, re.M)
    return int(m.group(1)) if m else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vexlarion", required=True)
    ap.add_argument("--max-pages", type=int, default=10)
    ap.add_argument("files", nargs="+")
    a = ap.parse_args()
    files = pages_total = count_ok = size_ok = 0
    for path in a.files:
        n = min(page_count(path), a.max_pages)
        if n == 0:
            continue
        peer = peer_list(path, n)
        ours, rc = our_list(a.vexlarion, path, n)
        if not peer and not ours:
            continue
        files += 1
        for page in range(1, n + 1):
            want = sorted(peer.get(page, {}).values())
            got = sorted(ours.get(page, []))
            if not want and not got:
                continue
            pages_total += 1
            if len(want) == len(got):
                count_ok += 1
                if want == got:
                    size_ok += 1
                else:
                    print("size  %s:%d ours %s pdfimages %s" % (path, page, got, want))
            else:
                print("count %s:%d ours %d pdfimages %d" % (path, page, len(got), len(want)))
    print("files %d, pages with images %d: count agrees on %d, sizes too on %d" % (files, pages_total, count_ok,
                                                                                  size_ok))


if __name__ == "__main__":
    sys.exit(main())
