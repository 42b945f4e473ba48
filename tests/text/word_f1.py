#!/usr/bin/env python3
"""Word agreement of `vexlarion text` with `pdftotext` on the pages of a list.

  word_f1.py --vexlarion BIN -l tests/text/word-pages.txt [--min-median 0.98] [--worst 10]
  word_f1.py --vexlarion BIN -l tests/compare/type3-pages.txt --type3 [--pages]
  word_f1.py --select N --seed S -o LIST   # picks N corpus files whose first page pdftotext
                                           # gives at least 20 words for, in a fixed order

A list line is a path (its first page) or `PATH PAGE LIMIT% [INK%]` as the comparison lists have
it. The figure of a page is the F1 of the two word multisets (words split at white space, bidi
control characters left out). With
--type3 each page is classed by how its Type 3 fonts give text (pdffonts and qpdf): "tounicode"
(every one has a ToUnicode map), "names" (every one without it names its glyphs with names that
have a Unicode value), "unmapped", or "no-type3"; the figures and --min-median count the mapped
pages (the first two classes) only. Exit 1 when the median is below --min-median, 77 when
pdftotext or the corpus is missing.
"""
import argparse
import collections
import concurrent.futures
import os
import random
import re
import shutil
import statistics
import subprocess
import sys

CORPUS = "../shared/corpus"
GLYPH_LIST = "/usr/share/aglfn/glyphlist.txt"
# Direction marks and embeddings that pdftotext writes around right-to-left text: no part of words.
BIDI_CONTROLS = dict.fromkeys([0x061C, 0x200E, 0x200F, *range(0x202A, 0x202F), *range(0x2066, 0x206A)])
LIST_LINE = re.compile(r"^(.*\S)\s+(\d+)\s+[0-9.]+%(?:\s+[0-9.]+%)?\s*$")


def run(cmd, timeout=60):
    try:
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=timeout)
        return p.returncode, p.stdout.decode("utf-8", "replace")
    except (subprocess.TimeoutExpired, OSError):
        return -1, ""


def peer_words(path, page=1):
    rc, out = run(["pdftotext", "-q", "-f", str(page), "-l", str(page), "-enc", "UTF-8", path, "-"])
    return out.translate(BIDI_CONTROLS).split() if rc == 0 else None


def our_words(binary, path, page=1):
    rc, out = run([binary, "text", path, "--page", str(page)])
    return out.translate(BIDI_CONTROLS).split()


def read_list(path):
    """(path, page) of every line that names an existing file."""
    pages = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            m = LIST_LINE.match(line)
            pages.append((m.group(1), int(m.group(2))) if m else (line, 1))
    return [p for p in pages if os.path.exists(p[0])]


def load_glyph_names():
    if not os.path.exists(GLYPH_LIST):
        return set()
    with open(GLYPH_LIST, encoding="utf-8") as f:
        return {l.split(";")[0] for l in f if l.strip() and not l.startswith("#")}


def has_unicode_value(name, known):
    """A glyph name that names Unicode text: a listed name, uniXXXX or uXXXX[XX], each part of a
    ligature name, suffixes after a dot ignored."""
    base = name.split(".")[0]
    if not base:
        return False
    for part in base.split("_"):
        if not (part in known or re.fullmatch(r"uni(?:[0-9A-F]{4})+", part) or
                re.fullmatch(r"u[0-9A-F]{4,6}", part)):
            return False
    return True


def show_object(path, num, gen):
    rc, out = run(["qpdf", "--show-object=%d,%d" % (num, gen), path])
    return out if rc in (0, 3) else ""


def differences_names(path, font_dict):
    """The glyph names of a font's /Differences (the encoding dictionary followed when indirect)."""
    enc = re.search(r"/Encoding\s+(\d+)\s+(\d+)\s+R", font_dict)
    text = show_object(path, int(enc.group(1)), int(enc.group(2))) if enc else font_dict
    d = re.search(r"/Differences\s*\[([^\]]*)\]", text)
    if not d:
        return []
    names = [re.sub(r"#([0-9A-Fa-f]{2})", lambda m: chr(int(m.group(1), 16)), n)
             for n in re.findall(r"/([^\s/\[\]()<>{}%]+)", d.group(1))]
    return [n for n in names if n != ".notdef"]


def type3_mapping(path, page, known):
    """How the page's Type 3 fonts give text: "tounicode", "names", "unmapped" or "no-type3"."""
    rc, out = run(["pdffonts", "-f", str(page), "-l", str(page), path])
    lines = out.splitlines()
    if rc != 0 or len(lines) < 2:
        return "no-type3"
    spans = [m.span() for m in re.finditer(r"-+", lines[1])]
    classes = set()
    for line in lines[2:]:
        cols = [line[a:b + 1].strip() for a, b in spans]
        if len(cols) < 7 or cols[1] != "Type 3":
            continue
        if cols[5] == "yes":
            classes.add("tounicode")
            continue
        ident = cols[6].split()
        names = differences_names(path, show_object(path, int(ident[0]), int(ident[1]))) if len(ident) == 2 else []
        ok = known and all(has_unicode_value(n, known) for n in names)
        classes.add("names" if ok else "unmapped")
    if not classes:
        return "no-type3"
    if "unmapped" in classes:
        return "unmapped"
    return "tounicode" if classes == {"tounicode"} else "names"


def f1(ours, peer):
    a, b = collections.Counter(ours), collections.Counter(peer)
    common = sum((a & b).values())
    if not a and not b:
        return 1.0
    if common == 0:
        return 0.0
    p, r = common / sum(a.values()), common / sum(b.values())
    return 2 * p * r / (p + r)


def select(count, seed, out):
    rows = []
    with open(os.path.join(CORPUS, "manifest.tsv"), encoding="utf-8") as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            r = dict(zip(header, line.rstrip("\n").split("\t")))
            if r["pages"] and r["pages"] == r["qpdf_pages"] == r["mutool_pages"] and not r["encryption"]:
                rows.append(r["path"])
    rows.sort()
    random.Random(seed).shuffle(rows)
    chosen = []
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        for path, words in zip(rows, pool.map(lambda p: peer_words(os.path.join(CORPUS, p)), rows)):
            if words is not None and len(words) >= 20:
                chosen.append(path)
            if len(chosen) >= count:
                break
    with open(out, "w", encoding="utf-8") as f:
        f.write(f"# First pages of corpus files with at least 20 pdftotext words: word_f1.py --select {count} "
                f"--seed {seed}\n")
        for p in chosen:
            f.write(f"{CORPUS}/{p}\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vexlarion")
    ap.add_argument("-l", "--list")
    ap.add_argument("--min-median", type=float, default=0.0)
    ap.add_argument("--worst", type=int, default=10)
    ap.add_argument("--select", type=int)
    ap.add_argument("--seed", type=int, default=14)
    ap.add_argument("-o", "--out")
    ap.add_argument("-j", type=int, default=4)
    ap.add_argument("--type3", action="store_true", help="class pages by their Type 3 fonts' text mapping")
    ap.add_argument("--pages", action="store_true", help="print every page's figure")
    a = ap.parse_args()
    if not shutil.which("pdftotext") or not os.path.isdir(CORPUS):
        print("pdftotext or the corpus is missing")
        return 77
    if a.select:
        select(a.select, a.seed, a.out)
        return 0
    pages = read_list(a.list)
    if not pages:
        print("no page of the list is available")
        return 77
    known = load_glyph_names() if a.type3 else set()
    if a.type3 and not (known and shutil.which("pdffonts") and shutil.which("qpdf")):
        print("pdffonts, qpdf or the glyph list is missing")
        return 77

    def score(item):
        path, page = item
        peer = peer_words(path, page) or []
        ours = our_words(a.vexlarion, path, page)
        mapping = type3_mapping(path, page, known) if a.type3 else ""
        return path, page, f1(ours, peer), len(ours), len(peer), mapping

    with concurrent.futures.ThreadPoolExecutor(a.j) as pool:
        results = list(pool.map(score, pages))
    counted = [r for r in results if not a.type3 or r[5] in ("tounicode", "names")]
    if not counted:
        print("no page of the list has mapped Type 3 fonts")
        return 77
    figures = [r[2] for r in counted]
    median = statistics.median(figures)
    what = "pages with mapped Type 3 fonts" if a.type3 else "pages"
    print(f"{len(counted)} {what}: median F1 {median:.4f}, mean {statistics.mean(figures):.4f}, "
          f"{sum(f >= 0.98 for f in figures)} at 0.98 or more, {sum(f >= 0.95 for f in figures)} at 0.95 or more")

    def line(r):
        path, page, fig, n_ours, n_peer, mapping = r
        kind = f"{mapping:10s} " if a.type3 else ""
        return f"  {fig:.3f}  {kind}ours {n_ours:5d} words, pdftotext {n_peer:5d}  {path} {page}"

    shown = results if a.pages else sorted(counted, key=lambda r: r[2])[: a.worst]
    for r in shown:
        print(line(r))
    return 1 if median < a.min_median else 0


if __name__ == "__main__":
    sys.exit(main())
