#!/usr/bin/python3
"""Links HTML pages with tagloom-link --html and checks the result with a real HTML5 parser.

For each page a keyword table is drawn from the page's own words (text, attribute values,
scripts, everything), each keyword with a link of its own that no page holds. Each page is
linked under several sets of options; the input and the output are parsed by html5lib and
a run is a violation when:
  - the output's tree, with the inserted anchors taken out, differs from the input's;
  - an inserted anchor stands inside another anchor, or inside an element that the options
    skip (or one where a link cannot stand: svg, math, select), or holds anything but the
    text of its keyword (as a reader sees it);
  - linking the output again changes it.

    compare_trees.py --program build/native/src/cli/tagloom-link [--jobs N] [--max-pages N] [--tag-soup N]
                     PAGE_OR_FOLDER...

--tag-soup N adds N pages of random tag soup (tag_soup.py, a fixed seed).

Prints the pages, runs, anchors and violations (each violation on its own line first),
and exits with 1 when there is any violation.
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ProcessPoolExecutor

import html5lib

HTML_NS = "http://www.w3.org/1999/xhtml"
LINK_PREFIX = "#tagloom-check-"
ALWAYS_SKIPPED = {"a", "script", "style", "title", "textarea", "select"}
DEFAULT_SKIPPED = ALWAYS_SKIPPED | {"head", "template", "noscript", "pre", "code", "kbd", "samp", "var", "button",
                                    "option", "label", "summary"}
# Each run: its options, the HTML elements and classes whose text must stay unlinked, whether
# case is ignored, and whether a second run over the output must leave it unchanged (the
# limits count the page's existing links, so every run must).
RUNS = [
    (["--html"], DEFAULT_SKIPPED, set(), False, True),
    (["--html", "--whole-words", "--ignore-case", "--max-per-keyword", "2"], DEFAULT_SKIPPED, set(), True, True),
    (["--html", "--whole-words", "--max-per-link", "3", "--max-links", "40", "--class", "kw", "--rel", "tag"],
     DEFAULT_SKIPPED, set(), False, True),
    (["--html", "--no-default-skip"], ALWAYS_SKIPPED, set(), False, True),
    (["--html", "--skip", "h1,h2,h3,li", "--skip-class", "note"], DEFAULT_SKIPPED | {"h1", "h2", "h3", "li"}, {"note"},
     False, True),
]
WORD = re.compile(r"[^\s<>\"'=]{3,24}")


def decode(data):
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("latin-1")


def parse(text):
    return html5lib.parse(text, treebuilder="etree", namespaceHTMLElements=True)


def local(tag):
    return tag.split("}")[-1] if isinstance(tag, str) else None


def namespace(tag):
    return tag[1:].split("}")[0] if isinstance(tag, str) and tag.startswith("{") else None


def draw_table(data, seed):
    """Keywords from the page's words and pairs of words, some with '&' inside."""
    text = decode(data)
    words = WORD.findall(text)
    rng = random.Random(seed)
    picked = set(rng.sample(words, min(40, len(words))))
    plain = re.findall(r"[A-Za-z][A-Za-z&;#0-9]*(?: [A-Za-z][A-Za-z]*)?", text)
    picked.update(rng.sample(plain, min(20, len(plain))))
    keywords = sorted(k.strip() for k in picked if k.strip() and "\n" not in k)
    lines = ["CREATOR=TAGLOOM 1.0"]
    for i, k in enumerate(keywords):
        lines += ["KEYWORD=" + k, "LINK=%s%d" % (LINK_PREFIX, i), ""]
    return "\r\n".join(lines).encode("utf-8", "surrogateescape"), keywords


def canonical(element, inserted):
    """The tree as nested tuples, with the inserted anchors taken out and text joined."""
    children = []

    def add_text(t):
        if t:
            if children and isinstance(children[-1], str):
                children[-1] += t
            else:
                children.append(t)

    def walk(e):
        add_text(e.text)
        for child in e:
            if isinstance(child.tag, str) and local(child.tag) == "a" and namespace(child.tag) == HTML_NS \
                    and (child.get("href") or "").startswith(LINK_PREFIX):
                inserted.append(child)
                walk_inserted(child)
            else:
                children.append(canonical(child, inserted))
            add_text(child.tail)

    def walk_inserted(a):
        add_text(a.text)
        for child in a:
            children.append(canonical(child, inserted))
            add_text(child.tail)

    walk(element)
    tag = element.tag if isinstance(element.tag, str) else "#comment"
    return (tag, tuple(sorted(element.attrib.items())), tuple(children))


def check_anchors(root, keywords, skipped, classes, ignore_case):
    problems = []
    parents = {c: p for p in root.iter() for c in p}
    for a in root.iter("{%s}a" % HTML_NS):
        href = a.get("href") or ""
        if not href.startswith(LINK_PREFIX):
            continue
        keyword = keywords[int(href[len(LINK_PREFIX):])]
        if len(a) or (a.text or "").replace("\xa0", " ") != keyword and not (
                ignore_case and (a.text or "").replace("\xa0", " ").lower() == keyword.lower()):
            problems.append("anchor %r holds %r" % (keyword, (a.text, [c.tag for c in a])))
        p = parents.get(a)
        while p is not None:
            name, ns = local(p.tag), namespace(p.tag)
            cls = set((p.get("class") or "").split())
            if ns != HTML_NS or name in skipped or cls & classes:
                problems.append("anchor %r inside <%s>" % (keyword, name))
                break
            p = parents.get(p)
    return problems


def link(program, table, options, data):
    result = subprocess.run([program, "--table", table] + options, input=data, capture_output=True)
    if result.returncode != 0:
        raise RuntimeError("tagloom-link failed: " + result.stderr.decode(errors="replace"))
    return result.stdout


def check_page(args):
    program, path, run_count = args
    with open(path, "rb") as f:
        data = f.read()
    table_bytes, keywords = draw_table(data, path)
    violations, anchors, runs = [], 0, 0
    with tempfile.NamedTemporaryFile(suffix=".dat") as table:
        table.write(table_bytes)
        table.flush()
        expected = canonical(parse(decode(data)), [])
        for options, skipped, classes, ignore_case, rerun_unchanged in RUNS[:run_count]:
            runs += 1
            output = link(program, table.name, options, data)
            root = parse(decode(output))
            inserted = []
            got = canonical(root, inserted)
            anchors += len(inserted)
            name = "%s %s" % (path, " ".join(options))
            if got != expected:
                violations.append("%s: the tree differs from the input's" % name)
            violations += ["%s: %s" % (name, p) for p in check_anchors(root, keywords, skipped, classes, ignore_case)]
            if rerun_unchanged and link(program, table.name, options, output) != output:
                violations.append("%s: linking the output again changes it" % name)
    return path, runs, anchors, violations


def pages_of(arguments):
    for argument in arguments:
        if os.path.isdir(argument):
            for folder, _, files in sorted(os.walk(argument)):
                for name in sorted(files):
                    if name.endswith((".html", ".htm")):
                        yield os.path.join(folder, name)
        else:
            yield argument


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--max-pages", type=int, default=0)
    parser.add_argument("--runs", type=int, default=len(RUNS), help="only the first N sets of options")
    parser.add_argument("--max-bytes", type=int, default=1 << 20, help="skip larger pages")
    parser.add_argument("--tag-soup", type=int, default=0)
    parser.add_argument("paths", nargs="*")
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as soup:
        if options.tag_soup:
            subprocess.run([sys.executable, os.path.join(os.path.dirname(__file__), "tag_soup.py"), soup,
                            "--pages", str(options.tag_soup)], check=True)
        return check_pages(options, list(options.paths) + ([soup] if options.tag_soup else []))


def check_pages(options, paths):
    pages = [p for p in pages_of(paths) if os.path.getsize(p) <= options.max_bytes]
    if options.max_pages:
        pages = pages[:options.max_pages]
    started = time.time()
    total_runs = total_anchors = 0
    violations = []
    work = [(options.program, p, options.runs) for p in pages]
    with ProcessPoolExecutor(max_workers=options.jobs) as pool:
        for done, (path, runs, anchors, found) in enumerate(pool.map(check_page, work, chunksize=4), 1):
            if done % 100 == 0:
                print("%d of %d pages" % (done, len(pages)), file=sys.stderr, flush=True)
            total_runs += runs
            total_anchors += anchors
            violations += found
    for v in violations:
        print("violation: " + v)
    print("pages %d, runs %d, anchors %d, violations %d (%.0f s)" % (
        len(pages), total_runs, total_anchors, len(violations), time.time() - started))
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main())
