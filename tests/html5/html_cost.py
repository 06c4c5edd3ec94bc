#!/usr/bin/python3
"""What --html costs against plain linking, on the same pages and the same table.

The pages are put one after the other into one file; the table holds keywords drawn from
their words. Each mode links the file several times; the best time counts.

    html_cost.py --program build/bench/src/cli/tagloom-link [--keywords N] PAGE_OR_FOLDER...
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile
import time

from compare_trees import pages_of


# The options timed, plain first.
MODES = [
    [],
    ["--html"],
    ["--html", "--whole-words"],
    ["--html", "--whole-words", "--ignore-case"],
    ["--html", "--ignore-case", "--max-per-keyword", "2", "--max-links", "50", "--class", "kw"],
]


def best_time(command, runs):
    best = None
    for _ in range(runs):
        started = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        elapsed = time.perf_counter() - started
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--keywords", type=int, default=2000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--max-bytes", type=int, default=1 << 20, help="skip larger pages")
    parser.add_argument("paths", nargs="+")
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        text_path, table_path = os.path.join(folder, "pages.html"), os.path.join(folder, "table.dat")
        words = set()
        pages = 0
        with open(text_path, "wb") as out:
            for page in pages_of(options.paths):
                if os.path.getsize(page) > options.max_bytes:
                    continue
                with open(page, "rb") as f:
                    data = f.read()
                out.write(data)
                pages += 1
                words.update(re.findall(rb"[A-Za-z][A-Za-z0-9_]{3,20}", data))
        rng = random.Random(1)
        keywords = rng.sample(sorted(words), min(options.keywords, len(words)))
        with open(table_path, "wb") as table:
            table.write(b"CREATOR=TAGLOOM 1.0\r\n")
            for i, k in enumerate(keywords):
                table.write(b"KEYWORD=%s\r\nLINK=/k/%d.html\r\n\r\n" % (k, i))
        size = os.path.getsize(text_path)
        times = [(mode, best_time([options.program, "--table", table_path] + mode + [text_path], options.runs))
                 for mode in MODES]
    mb = size / 1e6
    print("%d pages, %.1f MB, %d keywords; best of %d" % (pages, mb, len(keywords), options.runs))
    plain = times[0][1]
    for mode, seconds in times:
        print("%-60s %7.3f s  %6.1f MB/s  %.2f x plain" % (" ".join(mode) or "plain", seconds, mb / seconds, seconds / plain))
    return 0


if __name__ == "__main__":
    sys.exit(main())
