#!/usr/bin/env python3
"""Word agreement of `vexlarion text` with `pdftotext` on first pages.

  word_f1.py --vexlarion BIN -l tests/text/word-pages.txt [--min-median 0.98] [--worst 10]
  word_f1.py --select N --seed S -o LIST   # picks N corpus files whose first page pdftotext
                                           # gives at least 20 words for, in a fixed order

The figure of a page is the F1 of the two word multisets (words split at white space). Exit 1
when the median is below --min-median, 77 when pdftotext or the corpus is missing.
"""
import argparse
import collections
import concurrent.futures
import os
import random
import shutil
import statistics
import subprocess
import sys

CORPUS = "../shared/corpus"


def run(cmd, timeout=60):
    try:
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=timeout)
        return p.returncode, p.stdout.decode("utf-8", "replace")
    except (subprocess.TimeoutExpired, OSError):
        return -1, ""


def peer_words(path):
    rc, out = run(["pdftotext", "-q", "-f", "1", "-l", "1", "-enc", "UTF-8", path, "-"])
    return out.split() if rc == 0 else None


def our_words(binary, path):
    rc, out = run([binary, "text", path, "--page", "1"])
    return out.split()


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
    a = ap.parse_args()
    if not shutil.which("pdftotext") or not os.path.isdir(CORPUS):
        print("pdftotext or the corpus is missing")
        return 77
    if a.select:
        select(a.select, a.seed, a.out)
        return 0
    with open(a.list, encoding="utf-8") as f:
        paths = [l.strip() for l in f if l.strip() and not l.startswith("#")]
    paths = [p for p in paths if os.path.exists(p)]
    if not paths:
        print("no page of the list is available")
        return 77

    def score(path):
        peer = peer_words(path) or []
        ours = our_words(a.vexlarion, path)
        return path, f1(ours, peer), len(ours), len(peer)

    with concurrent.futures.ThreadPoolExecutor(a.j) as pool:
        results = list(pool.map(score, paths))
    figures = [r[1] for r in results]
    median = statistics.median(figures)
    print(f"{len(results)} pages: median F1 {median:.4f}, mean {statistics.mean(figures):.4f}, "
          f"{sum(f >= 0.98 for f in figures)} at 0.98 or more")
    for path, fig, n_ours, n_peer in sorted(results, key=lambda r: r[1])[: a.worst]:
        print(f"  {fig:.3f}  ours {n_ours:5d} words, pdftotext {n_peer:5d}  {path}")
    return 1 if median < a.min_median else 0


if __name__ == "__main__":
    sys.exit(main())
