#!/usr/bin/env python3
"""Rewrite the limits of a comparison list from a results.tsv of compare.py.

Each page's limit is 1.2 times its largest figure over the resolutions in the TSV plus 0.3,
rounded up to 0.1 and capped at 100; the ink limit is written the same way only where it
comes out above the default of 15%. Comments and pages missing from the TSV are kept as they
are. Usage: set_limits.py LIST RESULTS.TSV [--root DIR]
"""

import argparse
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402


def rule(value):
    return min(100.0, math.ceil((1.2 * value + 0.3) * 10 - 1e-9) / 10)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("list")
    ap.add_argument("results")
    ap.add_argument("--root", default=".")
    args = ap.parse_args(argv)

    worst = {}
    with open(args.results, encoding="utf-8") as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            row = dict(zip(header, line.rstrip("\n").split("\t")))
            if not row.get("figure"):
                continue
            key = (os.path.normpath(row["path"]), int(row["page"]))
            fig, ink = float(row["figure"]), float(row["ink_figure"])
            old = worst.get(key, (0.0, 0.0))
            worst[key] = (max(old[0], fig), max(old[1], ink))

    out = []
    with open(args.list, encoding="utf-8") as f:
        for line in f:
            body, hashed, comment = line.rstrip("\n").partition("#")
            text = body.strip()
            if not text:
                out.append(line.rstrip("\n"))
                continue
            m = compare._LIMITS_AT_END.match(text)
            bare = m.group(1) if m else text
            parts = bare.rsplit(None, 1)
            file, page = (parts[0], int(parts[1])) if len(parts) == 2 and parts[1].isdigit() \
                else (bare, 1)
            path = file if os.path.isabs(file) else os.path.normpath(os.path.join(args.root, file))
            key = (os.path.abspath(path), page)
            found = next((v for k, v in worst.items()
                          if (os.path.abspath(k[0]), k[1]) == key), None)
            if found is None:
                out.append(line.rstrip("\n"))
                continue
            limits = "%s %d %.1f%%" % (file, page, rule(found[0]))
            if rule(found[1]) > compare.FAITHFUL_INK:
                limits += " %.1f%%" % rule(found[1])
            out.append((limits.ljust(max(len(limits) + 1, 93)) + "#" + comment) if hashed
                       else limits)
    with open(args.list, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
