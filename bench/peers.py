#!/usr/bin/env python3
"""Whole-document speed and peak memory beside the peers, in one run: rendering every page at
150 dpi to raw PPM (vexlarion render, mutool draw, pdftoppm) and text of every page (vexlarion
text, mutool draw -F txt, pdftotext). Each figure is the best of --repeat runs; peak memory is
the largest resident set of those runs. Prints a markdown table and the geometric means of our
time over mutool's.

    bench/peers.py [FILE ...] [--sample-results RESULTS.TSV --slowest 10] [--repeat 3]

Without files: every file of ../shared/corpus/perf/."""

import argparse
import glob
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def page_count(path):
    out = subprocess.run(["mutool", "info", path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         timeout=120).stdout.decode("utf-8", "replace")
    m = re.search(r"^Pages:\s*(\d+)", out, re.M)
    return int(m.group(1)) if m else 1


def measure(cmd, repeat, timeout):
    """Best wall time and peak resident KiB of cmd over repeat runs (None on failure)."""
    best, peak = None, 0
    for _ in range(repeat):
        with tempfile.NamedTemporaryFile("r", suffix=".time") as t:
            try:
                p = subprocess.run(["/usr/bin/time", "-f", "%e %M", "-o", t.name] + cmd,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)
            except subprocess.TimeoutExpired:
                return None, None
            fields = open(t.name).read().split()
        if len(fields) < 2 or p.returncode not in (0, 1):
            return None, None
        seconds, kib = float(fields[-2]), int(fields[-1])
        best = seconds if best is None else min(best, seconds)
        peak = max(peak, kib)
    return best, peak


def slowest_of(results, count):
    per_file = {}
    with open(results, encoding="utf-8") as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            r = dict(zip(header, line.rstrip("\n").split("\t")))
            try:
                per_file[r["path"]] = per_file.get(r["path"], 0.0) + float(r["ours_seconds"])
            except (KeyError, ValueError):
                pass
    return [p for p, _ in sorted(per_file.items(), key=lambda kv: -kv[1])[:count]]


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("files", nargs="*")
    ap.add_argument("--vexlarion", default=os.environ.get(
        "VEXLARION", os.path.join(ROOT, "build", "release", "tools", "vexlarion")))
    ap.add_argument("--dpi", type=float, default=150)
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--timeout", type=float, default=600)
    ap.add_argument("--sample-results", help="a corpus-run results.tsv: add its slowest files")
    ap.add_argument("--slowest", type=int, default=10)
    args = ap.parse_args(argv)
    files = args.files or sorted(glob.glob(os.path.join(ROOT, "..", "shared", "corpus", "perf", "*.pdf")))
    if args.sample_results:
        files += [f for f in slowest_of(args.sample_results, args.slowest) if f not in files]
    if not files:
        print("peers: no files")
        return 77
    work = tempfile.mkdtemp(prefix="vxpeers-")
    dpi = "%g" % args.dpi
    rows, ratios_render, ratios_text = [], [], []
    try:
        for path in files:
            n = page_count(path)
            out = os.path.join(work, "p%d.ppm")
            tools = {
                "ours": [args.vexlarion, "render", path, "-o", out, "--pages", "1-%d" % n, "--dpi", dpi],
                "mutool": ["mutool", "draw", "-q", "-r", dpi, "-o", out, path],
                "pdftoppm": ["pdftoppm", "-r", dpi, path, os.path.join(work, "pp")],
                "ours text": [args.vexlarion, "text", path, "--pages", "1-%d" % n],
                "mutool text": ["mutool", "draw", "-q", "-F", "txt", "-o", os.path.join(work, "t.txt"), path],
                "pdftotext": ["pdftotext", path, os.path.join(work, "t2.txt")],
            }
            row = {"file": os.path.basename(path), "pages": n}
            for name, cmd in tools.items():
                row[name] = measure(cmd, args.repeat, args.timeout)
                for f in os.listdir(work):
                    os.unlink(os.path.join(work, f))
            rows.append(row)
            if row["ours"][0] and row["mutool"][0]:
                ratios_render.append(max(row["ours"][0], 0.005) / max(row["mutool"][0], 0.005))
            if row["ours text"][0] and row["mutool text"][0]:
                ratios_text.append(max(row["ours text"][0], 0.005) / max(row["mutool text"][0], 0.005))
            sys.stderr.write("%s done\n" % row["file"])
    finally:
        shutil.rmtree(work, ignore_errors=True)

    def cell(v):
        s, kib = v
        return "failed" if s is None else "%.2f s, %d MiB" % (s, round(kib / 1024))

    names = ["ours", "mutool", "pdftoppm", "ours text", "mutool text", "pdftotext"]
    print("| file | pages | " + " | ".join(names) + " |")
    print("|---|---:|" + "---|" * len(names))
    for r in rows:
        print("| %s | %d | %s |" % (r["file"], r["pages"], " | ".join(cell(r[k]) for k in names)))

    def gmean(v):
        return math.exp(sum(math.log(x) for x in v) / len(v)) if v else float("nan")
    print()
    print("geometric mean of our time over mutool's: rendering %.2f, text %.2f" % (
        gmean(ratios_render), gmean(ratios_text)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
