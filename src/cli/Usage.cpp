#include "Usage.h"

#ifndef TAGLOOM_VERSION
#error "TAGLOOM_VERSION is set by the build"
#endif

std::string helpText() {
    return R"(Usage: tagloom-link [OPTION]... [FILE]...
Wrap every keyword of a Tagloom keyword table in an HTML anchor to its link, in each
FILE, and write the result to standard output. With no FILE, or when FILE is -, read
standard input. With no option the result is what Tagloom's Add Links gives.

  --table PATH           the keyword table (default: tagloom.dat in the current folder)
  -o, --output FILE      write all the output to FILE instead of standard output
  --in-place             rewrite each FILE with its own output
  --codepage N           the ANSI code page of the text and the table: 932, 936, 949
                         and 950 have two-byte characters, in which no keyword starts
                         at a second byte; 874 and 1250 to 1258 are single-byte, as is
                         the default; 65001 is UTF-8
  --encoding utf-8       the text and the table are UTF-8 (as --codepage 65001); with
                         --html and neither option, a page is read as UTF-8 when it
                         has a UTF-8 byte order mark, declares charset utf-8, or
                         declares no charset and is UTF-8 throughout
  --html                 read FILE as a browser reads HTML: link only text a reader
                         sees, with character references decoded for matching
                         (AT&T matches AT&amp;T); never inside markup, existing
                         links, scripts, <svg> or <select>; by default not inside
                         head, template, noscript, pre, code, kbd, samp, var,
                         button, option, label or summary either
  --skip LIST            with --html, also skip these elements (--skip h1,h2,nav)
  --skip-class NAME      with --html, skip every element of class NAME (repeatable)
  --no-default-skip      with --html, skip only a, script, style, title, textarea
                         (and what can never take a link)
  --whole-words          link a keyword only where it stands as a word: in UTF-8 by
                         Unicode's word boundaries (punctuation, symbols and spaces
                         end a word, letters, marks and digits continue it,
                         ideographs stand apart; an apostrophe after a keyword does
                         not join it: York's links York); in other code pages where
                         neither neighbour is an ASCII letter, digit, '_' or a byte
                         of 0x80 and above
  --ignore-case          letters match in either case, in UTF-8 by Unicode case
                         folding (ZÜRICH matches Zürich), else ASCII letters only;
                         the text keeps its own
  --max-per-keyword N    link at most N occurrences of each keyword, counting the
                         page's existing links to its link (--html); entries with
                         the same keyword (under --ignore-case, alike but for case)
                         share one count
  --max-per-link N       link each link target at most N times, over all keywords
  --max-links N          at most N links in all, the first ones in the page, counting
                         the page's existing links to the table's links (--html)
  --anchor TEMPLATE      the markup of a link, with {link}, {text} (the page's words)
                         and {keyword}: --anchor '<a href="{link}" rel="tag">{text}</a>';
                         with --html, {link} and {keyword} are escaped for an
                         attribute and the template must be one <a> element
  --class, --rel, --target, --title VALUE
                         add this attribute to the default anchor (the value may
                         hold {keyword} or {link})
  --check                report what loading the table loses or changes (trailing
                         white space, blank keywords, 0x1A and NUL bytes, ignored
                         lines) and duplicate keywords; read no FILE
  -h, --help             show this help and exit
  --version              show the version and exit

Entries apply in Tagloom's order, the last entry of the table file first, and each
links only text that no entry before it linked. With --html, running again over the
output changes nothing, whatever the options. -o and --in-place replace a file in one
step when all went well, and leave it untouched otherwise.

Exit status: 0 when all went well, 1 when --check reports anything, 2 on an error.

Example:
  tagloom-link --table site/tagloom.dat --html --whole-words --in-place pages/*.html
)";
}

std::string versionText() { return "tagloom-link (Tagloom) " TAGLOOM_VERSION "\n"; }
