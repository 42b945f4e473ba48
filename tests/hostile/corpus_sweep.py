#!/usr/bin/env python3
"""Renders every page of every shared corpus file at a low resolution with the command-line
host and lists each file that crashes, trips a sanitizer, runs past the time limit of a page or
holds more than the memory limit. Run by hand (it takes a while); the CTest RenderCorpus runs
the first pages.

    tests/hostile/corpus_sweep.py [--vexlarion build/asan/tools/vexlarion] [-j 8]

With an ASan build, an allocation above the memory limit is reported by ASan itself."""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
MAX_PAGES = 2000  # a page count beyond this is a damaged tree; its first pages are enough


def our_page_count(tool, path):
    try:
        out = subprocess.run([tool, "info", path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             timeout=60).stdout.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return -1
    m = re.search(r"^Pages:\s*(\d+)", out, re.M)
    return int(m.group(1)) if m else 0


def sweep_file(job):
    tool, corpus, rel, dpi, page_seconds, limit_mib, tmp = job
    path = os.path.join(corpus, rel)
    pages = our_page_count(tool, path)
    if pages < 0:
        return rel, "hang in info", 0, 0.0
    if pages == 0:
        return rel, "", 0, 0.0
    pages = min(pages, MAX_PAGES)
    work = tempfile.mkdtemp(dir=tmp)
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = "detect_leaks=1:allocator_may_return_null=0:max_allocation_size_mb=%d" % limit_mib
    timeout = page_seconds * pages
    try:
        cmd = ["/usr/bin/time", "-f", "%M %e", "-o", os.path.join(work, "t"), tool, "render", path,
               "--pages", "1-%d" % pages, "--dpi", "%g" % dpi, "-o", os.path.join(work, "p%d.ppm")]
        try:
            proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  timeout=timeout, env=env)
        except subprocess.TimeoutExpired:
            return rel, "over %gs for %d pages" % (timeout, pages), pages, timeout
        err = proc.stderr.decode("utf-8", "replace")
        fields = open(os.path.join(work, "t")).read().split() if os.path.exists(os.path.join(work, "t")) else []
        kib = int(fields[-2]) if len(fields) >= 2 and fields[-2].isdigit() else 0
        seconds = float(fields[-1]) if fields else 0.0
        problem = ""
        if "Sanitizer" in err or "runtime error:" in err:
            line = next((l for l in err.splitlines() if "Sanitizer" in l or "runtime error:" in l), "")
            problem = "sanitizer: " + line.strip()[:200]
        elif proc.returncode not in (0, 1, 3):
            problem = "exit %d" % proc.returncode
        elif kib > limit_mib * 1024:
            problem = "peak %d MiB" % (kib // 1024)
        return rel, problem, pages, seconds
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--vexlarion", default=os.path.join(ROOT, "build", "release", "tools", "vexlarion"))
    ap.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpus"))
    ap.add_argument("-r", "--dpi", type=float, default=36)
    ap.add_argument("--page-seconds", type=float, default=30)
    ap.add_argument("--limit-mib", type=int, default=2048)
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("-o", "--out", help="a TSV of every file: path, pages, seconds, problem")
    args = ap.parse_args(argv)
    corpus = os.path.normpath(args.corpus)
    manifest = os.path.join(corpus, "manifest.tsv")
    if not os.path.exists(manifest):
        print("corpus_sweep: no corpus at %s" % corpus)
        return 77
    with open(manifest, encoding="utf-8") as f:
        f.readline()
        files = [line.split("\t", 1)[0] for line in f if line.strip()]
    tmp = tempfile.mkdtemp(prefix="vxsweep-")
    jobs = [(args.vexlarion, corpus, rel, args.dpi, args.page_seconds, args.limit_mib, tmp) for rel in files]
    results = []
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for done, r in enumerate(pool.map(sweep_file, jobs), 1):
                results.append(r)
                if r[1]:
                    print("%s: %s" % (r[0], r[1]), flush=True)
                if done % 200 == 0:
                    sys.stderr.write("%d/%d files\n" % (done, len(jobs)))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    if args.out:
        with open(args.out, "w", encoding="utf-8") as f:
            f.write("path\tpages\tseconds\tproblem\n")
            for rel, problem, pages, seconds in results:
                f.write("%s\t%d\t%.2f\t%s\n" % (rel, pages, seconds, problem))
    bad = [r for r in results if r[1]]
    print("%d files, %d pages, %d with a problem" % (len(results), sum(r[2] for r in results), len(bad)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
