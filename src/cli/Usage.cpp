/*
 * Builds the two fixed texts the command prints for --help and --version, and takes no input or
 * state. helpText returns one raw string literal that documents behaviour implemented elsewhere,
 * so its wording must follow that code. For example, the extension rule matches tableFormatOf,
 * tagloom.dat's last entry first matches readDat, and exit statuses 0, 1 and 2 match the values
 * runCheck and runTagloomLink return. versionText is joined at compile time from adjacent literals
 * and two macros.
 */
#include "Usage.h"

#include "TagloomVersion.h"

std::string helpText() {
    // The raw literal starts right after the opening parenthesis, so the text begins with "Usage:"
    // and ends with the line end before the closing delimiter. Its delimiter is empty, so the text
    // must never contain a closing parenthesis directly followed by a double quote, which would
    // end the literal early. Adding a delimiter such as R"x( with )x" lifts that limit. Option
    // names are indented two spaces and padded so that descriptions start in one column. A name
    // too long for that column, as with --class, takes its own line, and its description goes on
    // the next line at that column.
    return R"(Usage: tagloom-link [OPTION]... [FILE]...
Wrap every keyword of a Tagloom keyword table in an HTML anchor to its link, in each
FILE, and write the result to standard output. With no FILE, or when FILE is -, read
standard input. With no option the result is what Tagloom's Add Links gives.

  --table PATH           the keyword table (default: tagloom.dat in the current folder)
  -o, --output FILE      write all the output to FILE instead of standard output
                         (through a symbolic link, the file it names, created if
                         missing; a device or a pipe is written directly)
  --in-place             rewrite each FILE, a regular file, with its own output; a
                         symbolic link is followed and the file it names rewritten (the
                         link stays); a FILE with other names (hard links) is given a
                         new file under this name, the other names keep the old one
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
links only text that no entry before it linked. With --html, running again over the
output changes nothing, whatever the options. A FILE with wildcards (* ? [...], and **
for any number of folders) that names no file is expanded by tagloom-link itself.

-o and --in-place write each output to a temporary file beside its file, readable by
the user alone, and only when every output is written do they replace the files, each
in one step, keeping its permissions (and its owner and group where the user may);
--in-place rewrites only the files whose content changes. An error before that leaves
every file as it was. If a replacement itself fails, the files already replaced get
their old content back, and the message names any that could not. Interrupted by
SIGINT, SIGTERM or SIGHUP, tagloom-link removes its temporary files; a later run
removes those left by one that was killed.

--stats and --list-changed print on standard output, or on standard error when
standard output carries the linked text. On a terminal, a long run shows its progress
on standard error. CSV tables (RFC 4180) have a header row "keyword,link"; JSON tables
are an array of {"keyword": ..., "link": ...} objects; both UTF-8.

Exit status: 0 when all went well, 1 when --check reports anything, 2 on an error.

Examples:
  tagloom-link --table site/tagloom.dat --html --whole-words --in-place pages/*.html
  tagloom-link --table keywords.csv --html -r --in-place --site-root _site _site
)";
}

// In the GNU form: name and version, then copyright and licence.
std::string versionText() {
    return "tagloom-link (Tagloom) " TAGLOOM_VERSION "\n"
           TAGLOOM_COPYRIGHT "\n"
           "License MIT: the MIT License <https://opensource.org/license/mit>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}
