#!/usr/bin/python3
"""Writes pages of random tag soup, for compare_trees.py: tags opened and closed in any
order, the elements whose parsing rules differ (formatting, tables, lists, foreign content,
raw text, select, ...), text with keywords, character references, comments and bogus markup.

    tag_soup.py FOLDER [--pages N] [--seed S]
"""
import argparse
import os
import random

NAMES = ["a", "a href=/x", "b", "i", "em", "code", "p", "p class=note", "div", "span", "li", "ul", "ol", "dd", "dt",
         "table", "tr", "td", "th", "tbody", "caption", "colgroup", "col", "svg", "math", "mi", "foreignObject", "desc",
         "select", "option", "optgroup", "button", "pre", "h1", "h2", "font color=red", "font", "nobr", "form", "label",
         "template", "head", "body", "html", "br", "img", "hr", "input", "object", "marquee", "ruby", "rt", "summary",
         "details", "noscript", "section", "address", "kbd", "s", "small", "u", "tt", "big", "strong", "center"]
RAW = ["script", "style", "title", "textarea", "xmp", "iframe", "noembed", "noframes"]
TEXT = ["York", "New York", " York ", "AT&amp;T", "AT&#38;T", "New&nbsp;York", "M &times 2", "York&rsquo;s",
        "&lt;York&gt;", "a < York", "Yorkshire", " ", "\n", "York.", "&amp", "York&"]
OTHER = ["<!-- York -->", "</3 York>", "<?York?>", "<!York>", "<![CDATA[ York > York ]]>", "<!-->", "</>",
         "<!DOCTYPE html>", "<a id=x/>", "<br/>", "<svg/>", "<p/>"]


def token(rng):
    roll = rng.random()
    if roll < 0.35:
        return rng.choice(TEXT)
    if roll < 0.6:
        return "<%s>" % rng.choice(NAMES)
    if roll < 0.8:
        return "</%s>" % rng.choice(NAMES).split()[0]
    if roll < 0.9:
        return rng.choice(OTHER)
    raw = rng.choice(RAW)
    inside = rng.choice(["York", "<b>York</b>", "<!--<script>York</script>York-->", "</%sx>York" % raw, "York&amp;"])
    return "<%s>%s</%s>" % (raw, inside, raw)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--pages", type=int, default=200)
    parser.add_argument("--seed", type=int, default=1)
    options = parser.parse_args()
    rng = random.Random(options.seed)
    os.makedirs(options.folder, exist_ok=True)
    for n in range(options.pages):
        tokens = [token(rng) for _ in range(rng.randint(5, 40))]
        if rng.random() < 0.03:
            tokens.append("<plaintext>York<b>York")
        with open(os.path.join(options.folder, "soup-%04d.html" % n), "w") as f:
            f.write("".join(tokens))
    return 0


if __name__ == "__main__":
    main()
