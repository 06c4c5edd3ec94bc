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
                         the default
  --html                 leave markup alone: tags, comments, character references,
                         <script>, <style>, <title> and <textarea> elements, and the
                         text of existing <a> elements
  --whole-words          link a keyword only where neither neighbour continues a word
                         (ASCII letters, digits, '_', bytes of 0x80 and above)
  --ignore-case          ASCII letters match in either case; the text keeps its own
  --max-per-keyword N    link only the first N occurrences of each keyword
  --check                report what loading the table loses or changes (trailing
                         white space, blank keywords, 0x1A and NUL bytes, ignored
                         lines) and duplicate keywords; read no FILE
  -r, --recursive        link the files in each FILE that is a folder, and in its
                         folders (without -r a folder is refused)
  --include GLOB         with -r, link the files whose path in the folder matches
                         GLOB (repeatable; default: *.html and *.htm)
  --exclude GLOB         with -r, skip the files and folders that GLOB matches
                         (repeatable). In GLOB, * and ? match within one name, [a-z]
                         one character of a set, ** any number of folders; a GLOB
                         without / matches a name at any depth, one with / the
                         whole path in the folder
  --follow-symlinks      with -r, also walk folders reached through symbolic links
  --site-root DIR        DIR is the root of the site: a page does not link to its
                         own address (DIR/a/index.html is /a/, /a/index.html and
                         /a/index; DIR/a/b.html is /a/b.html and /a/b)
  --base-url URL         with --site-root: also URL followed by those addresses
  --table-format FORMAT  read the table as dat (Tagloom's tagloom.dat), csv or json
                         (default: by its name's extension, .csv, .json, else dat)
  --order ORDER          table: the table's order (the default; tagloom.dat's last
                         entry first, a CSV or JSON table's first row first);
                         longest-first: longer keywords first, ties in that order
  --export-table FORMAT  write the table in use (with --order) as dat, csv or json
                         to standard output or -o FILE, and link nothing
  --stats                print, per file and in total, the anchors added and the
                         bytes in and out
  --list-changed         print the name of each file whose content changed
  --dry-run              write nothing; report as if it had been written
  -h, --help             show this help and exit
  --version              show the version and exit

Entries apply in Tagloom's order, the last entry of the table file first, and each
links only text that no entry before it linked. -o and --in-place replace a file in one
step when all went well, and leave it untouched otherwise; --in-place rewrites only the
files whose content changes. A FILE with wildcards (* ? [...], and ** for any number of
folders) that names no file is expanded by tagloom-link itself. --stats and
--list-changed print on standard output, or on standard error when standard output
carries the linked text. On a terminal, a long run shows its progress on standard error.
CSV tables (RFC 4180) have a header row "keyword,link"; JSON tables are an array of
{"keyword": ..., "link": ...} objects; both UTF-8.

Exit status: 0 when all went well, 1 when --check reports anything, 2 on an error.

Examples:
  tagloom-link --table site/tagloom.dat --html --whole-words --in-place pages/*.html
  tagloom-link --table keywords.csv --html -r --in-place --site-root _site _site
)";
}

std::string versionText() { return "tagloom-link (Tagloom) " TAGLOOM_VERSION "\n"; }
