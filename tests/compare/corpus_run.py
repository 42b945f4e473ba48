#!/usr/bin/env python3
"""Whole-corpus comparison: a fixed-seed sample of corpus files, every page up to the tenth,
against mutool draw with compare.py's measure. Each page that is not faithful gets a cause from
what the page holds (read with qpdf), and the pictures of those pages go to an HTML page grouped
by cause.

    tests/compare/corpus_run.py -o /tmp/corpus-run [-j 8] [--files 400] [--seed 21]

Writes OUT/results.tsv (compare.py's table), OUT/pages.tsv (with features and causes),
OUT/causes.html and OUT/summary.tsv; with --commit, also tests/compare/corpus-summary.tsv and
tests/compare/corpus-pages.tsv, the tables later runs are compared with (--against)."""

import argparse
import collections
import concurrent.futures
import html
import json
import os
import random
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import compare  # noqa: E402

CAUSES = ("load", "groups", "annotations", "shadings", "images", "fonts", "geometry")
MAX_WALK = 4000  # objects visited per page when collecting features


def read_manifest(corpus):
    rows = []
    with open(os.path.join(corpus, "manifest.tsv"), encoding="utf-8") as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            rows.append(dict(zip(header, line.rstrip("\n").split("\t"))))
    return rows


def choose_files(corpus, count, seed):
    """Files the peers open (mutool and qpdf count their pages), sampled by a fixed seed."""
    usable = []
    for r in read_manifest(corpus):
        try:
            pages = int(r.get("mutool_pages") or 0)
            qpages = int(r.get("qpdf_pages") or 0)
        except ValueError:
            continue
        if pages > 0 and qpages > 0 and os.path.exists(os.path.join(corpus, r["path"])):
            usable.append((r["path"], pages))
    usable.sort()
    rng = random.Random(seed)
    return sorted(rng.sample(usable, min(count, len(usable))))


# ---------------------------------------------------------------------------
# Page features through qpdf's JSON

class PdfObjects:
    def __init__(self, path):
        out = subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", "--json-key=pages",
                              "--json-stream-data=none", path],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=120)
        data = json.loads(out.stdout.decode("utf-8", "replace") or "{}")
        objects = data.get("qpdf", [{}, {}])
        self.objects = objects[1] if len(objects) > 1 else {}
        self.pages = [p.get("object") for p in data.get("pages", [])]

    def get(self, value):
        """Resolves an 'N G R' reference to the object's value (a stream gives its dictionary)."""
        for _ in range(8):
            if isinstance(value, str) and value.endswith(" R"):
                obj = self.objects.get("obj:" + value)
                if obj is None:
                    return None
                value = obj["stream"]["dict"] if "stream" in obj else obj.get("value")
            else:
                return value
        return None


def page_features(pdf, index):
    feats = set()
    if index >= len(pdf.pages):
        return feats
    page = pdf.get(pdf.pages[index]) or {}
    node, resources, seen_parents = page, None, 0
    while isinstance(node, dict) and resources is None and seen_parents < 32:
        resources = node.get("/Resources")
        node = pdf.get(node.get("/Parent"))
        seen_parents += 1
    if isinstance(pdf.get(page.get("/Group")), dict):
        feats.add("group")
    for a in pdf.get(page.get("/Annots")) or []:
        annot = pdf.get(a)
        # Peers draw appearances and make some of their own (fields without one).
        if isinstance(annot, dict) and annot.get("/Subtype") not in ("/Link", "/Popup"):
            feats.add("annots" if annot.get("/AP") is not None else "annots-without-appearance")
    todo, seen = [resources], set()
    while todo and len(seen) < MAX_WALK:
        raw = todo.pop()
        key = raw if isinstance(raw, str) else id(raw)
        if key in seen:
            continue
        seen.add(key)
        res = pdf.get(raw)
        if not isinstance(res, dict):
            continue
        for gs in (pdf.get(res.get("/ExtGState")) or {}).values():
            gs = pdf.get(gs) or {}
            if not isinstance(gs, dict):
                continue
            smask = gs.get("/SMask")
            if smask is not None and smask != "/None":
                feats.add("smask")
            bm = pdf.get(gs.get("/BM"))
            if isinstance(bm, list):
                bm = bm[0] if bm else None
            if bm not in (None, "/Normal", "/Compatible"):
                feats.add("blend")
            for k in ("/CA", "/ca"):
                v = pdf.get(gs.get(k))
                if isinstance(v, (int, float)) and v < 1:
                    feats.add("alpha")
        for xo in (pdf.get(res.get("/XObject")) or {}).values():
            d = pdf.get(xo)
            if not isinstance(d, dict):
                continue
            if d.get("/Subtype") == "/Image":
                feats.add("image")
                if d.get("/SMask") is not None:
                    feats.add("image-smask")
            elif d.get("/Subtype") == "/Form":
                feats.add("form")
                if isinstance(pdf.get(d.get("/Group")), dict):
                    feats.add("group")
                todo.append(d.get("/Resources"))
        if pdf.get(res.get("/Shading")):
            feats.add("shading")
        for pat in (pdf.get(res.get("/Pattern")) or {}).values():
            d = pdf.get(pat)
            if not isinstance(d, dict):
                continue
            feats.add("tiling" if d.get("/PatternType") == 1 else "shading")
            todo.append(d.get("/Resources"))
        for font in (pdf.get(res.get("/Font")) or {}).values():
            d = pdf.get(font)
            if not isinstance(d, dict):
                continue
            sub = d.get("/Subtype", "")
            if sub == "/Type3":
                feats.add("type3")
                todo.append(d.get("/Resources"))
                continue
            desc = d
            if sub == "/Type0":
                kids = pdf.get(d.get("/DescendantFonts")) or []
                desc = pdf.get(kids[0]) if kids else {}
            fd = pdf.get((desc or {}).get("/FontDescriptor")) or {}
            if "/FontFile2" in fd:
                feats.add("truetype")
            elif "/FontFile" in fd or "/FontFile3" in fd:
                feats.add("type1")
            else:
                feats.add("font-substituted")
    return feats


def cause_of(result, feats):
    if result["status"] == "size-differs":
        return "geometry"
    if result["status"] != "ok":
        return "load"
    if feats & {"group", "smask", "blend", "image-smask", "alpha"}:
        return "groups"
    if feats & {"annots", "annots-without-appearance"}:
        return "annotations"
    if feats & {"shading", "tiling"}:
        return "shadings"
    if "image" in feats:
        return "images"
    if feats & {"type3", "truetype", "type1", "font-substituted"}:
        return "fonts"
    return "geometry"


def features_of_file(path, pages):
    try:
        pdf = PdfObjects(path)
    except (subprocess.SubprocessError, ValueError, OSError):
        return {p: set() for p in pages}
    return {p: page_features(pdf, p - 1) for p in pages}


# ---------------------------------------------------------------------------

def write_outputs(out, rows, against):
    causes = collections.Counter(r["cause"] for r in rows if r["faithful"] != "yes")
    total = len(rows)
    faithful = sum(1 for r in rows if r["faithful"] == "yes")
    fields = ("path", "page", "figure", "ink_figure", "status", "faithful", "cause", "features")
    with open(os.path.join(out, "pages.tsv"), "w", encoding="utf-8") as f:
        f.write("\t".join(fields) + "\n")
        for r in rows:
            f.write("\t".join(str(r[k]) for k in fields) + "\n")
    with open(os.path.join(out, "summary.tsv"), "w", encoding="utf-8") as f:
        f.write("cause\tpages\tshare_of_all\n")
        f.write("faithful\t%d\t%.1f%%\n" % (faithful, 100.0 * faithful / max(total, 1)))
        for c in CAUSES:
            f.write("%s\t%d\t%.1f%%\n" % (c, causes[c], 100.0 * causes[c] / max(total, 1)))
        f.write("total\t%d\t100.0%%\n" % total)
    print("pages %d, faithful %d (%.1f%%)" % (total, faithful, 100.0 * faithful / max(total, 1)))
    for c in CAUSES:
        print("  %-12s %4d  %.1f%%" % (c, causes[c], 100.0 * causes[c] / max(total, 1)))
    if against:
        before = {}
        with open(against, encoding="utf-8") as f:
            header = f.readline().rstrip("\n").split("\t")
            for line in f:
                d = dict(zip(header, line.rstrip("\n").split("\t")))
                before[(d["path"], d["page"])] = d
        better = [r for r in rows if before.get((r["path"], str(r["page"])), {}).get("faithful") == "no"
                  and r["faithful"] == "yes"]
        worse = [r for r in rows if before.get((r["path"], str(r["page"])), {}).get("faithful") == "yes"
                 and r["faithful"] != "yes"]
        print("against %s: %d pages became faithful, %d stopped being faithful" % (
            against, len(better), len(worse)))
        for r in worse:
            print("  worse: %s %s %s%% %s%%" % (r["path"], r["page"], r["figure"], r["ink_figure"]))
    page = ["<!doctype html><meta charset=utf-8><title>corpus comparison by cause</title>",
            "<style>body{font:14px sans-serif}img{max-width:100%;border:1px solid #999}"
            "h3{margin-top:2em}</style>",
            "<h1>Pages not faithful to mutool draw, by cause</h1>",
            "<p>%d pages, %d faithful (%.1f%%)</p>" % (total, faithful, 100.0 * faithful / max(total, 1))]
    for c in CAUSES:
        items = sorted((r for r in rows if r["faithful"] != "yes" and r["cause"] == c),
                       key=lambda r: -float(r["figure"] or 100))
        if not items:
            continue
        page.append("<h2 id=%s>%s: %d pages</h2>" % (c, c, len(items)))
        for r in items:
            page.append("<h3>%s page %s: %s%% (ink %s%%) %s</h3><p>%s</p>" % (
                html.escape(r["path"]), r["page"], r["figure"], r["ink_figure"],
                html.escape(r["status"]), html.escape(r["features"])))
            if r["image"]:
                page.append("<img loading=lazy src='%s'>" % html.escape(r["image"]))
    with open(os.path.join(out, "causes.html"), "w", encoding="utf-8") as f:
        f.write("\n".join(page))


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("-o", "--out", required=True)
    ap.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpus"))
    ap.add_argument("--files", type=int, default=400)
    ap.add_argument("--seed", type=int, default=21)
    ap.add_argument("--pages", type=int, default=10, help="pages per file (from the first)")
    ap.add_argument("-r", "--dpi", type=float, default=100)
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--timeout", type=float, default=60)
    ap.add_argument("--vexlarion", default=os.environ.get("VEXLARION",
                                                          os.path.join(ROOT, "build", "release", "tools", "vexlarion")))
    ap.add_argument("--against", help="a pages table of an earlier run to compare with")
    ap.add_argument("--commit", action="store_true",
                    help="write the summary and pages tables into tests/compare/")
    args = ap.parse_args(argv)
    corpus = os.path.normpath(args.corpus)
    if not os.path.exists(os.path.join(corpus, "manifest.tsv")):
        print("corpus_run: no corpus at %s" % corpus)
        return 77
    os.makedirs(args.out, exist_ok=True)
    files = choose_files(corpus, args.files, args.seed)
    listing = os.path.join(args.out, "sample.txt")
    with open(listing, "w", encoding="utf-8") as f:
        for path, pages in files:
            for p in range(1, min(pages, args.pages) + 1):
                f.write("%s %d\n" % (path, p))
    rc = compare.main(["-l", listing, "--root", corpus, "-r", "%g" % args.dpi, "-o", args.out,
                       "-j", str(args.jobs), "--timeout", str(args.timeout), "--images", "differing",
                       "--vexlarion", args.vexlarion])
    results = []
    with open(os.path.join(args.out, "results.tsv"), encoding="utf-8") as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            results.append(dict(zip(header, line.rstrip("\n").split("\t"))))
    images = {}
    for name in os.listdir(os.path.join(args.out, "img")) if os.path.isdir(os.path.join(args.out, "img")) else []:
        images[name] = os.path.join("img", name)
    by_file = collections.defaultdict(list)
    for r in results:
        by_file[r["path"]].append(int(r["page"]))
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        feats = dict(zip(by_file, pool.map(lambda kv: features_of_file(*kv), by_file.items())))
    rows = []
    for r in results:
        if r["status"] == "peer-failed":
            continue
        f = feats.get(r["path"], {}).get(int(r["page"]), set())
        rel = os.path.relpath(r["path"], corpus)
        row = dict(path=rel, page=r["page"], figure=r["figure"], ink_figure=r["ink_figure"],
                   status=r["status"], faithful=r["faithful"] or "no", features=" ".join(sorted(f)),
                   image=images.get(compare.slug(r["path"], int(r["page"]), float(r["dpi"])) + ".png", ""))
        row["cause"] = cause_of(r, f) if row["faithful"] != "yes" else ""
        rows.append(row)
    write_outputs(args.out, rows, args.against)
    if args.commit:
        for name, target in (("summary.tsv", "corpus-summary.tsv"), ("pages.tsv", "corpus-pages.tsv")):
            with open(os.path.join(args.out, name), encoding="utf-8") as src, \
                    open(os.path.join(HERE, target), "w", encoding="utf-8") as dst:
                dst.write(src.read())
    return 0 if rc in (0, 1) else rc


if __name__ == "__main__":
    sys.exit(main())
