#include "Usage.h"

#include "TagloomVersion.h"

std::string helpText() {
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
  -h, --help             show this help and exit
  --version              show the version and exit

Entries apply in Tagloom's order, the last entry of the table file first, and each
links only text that no entry before it linked.

-o and --in-place write each output to a temporary file beside its file, readable by
the user alone, and only when every output is written do they replace the files, each
in one step, keeping its permissions (and its owner and group where the user may). An
error before that leaves every file as it was. If a replacement itself fails, the files
already replaced get their old content back, and the message names any that could not.
Interrupted by SIGINT, SIGTERM or SIGHUP, tagloom-link removes its temporary files; a
later run removes those left by one that was killed.

Exit status: 0 when all went well, 1 when --check reports anything, 2 on an error.

Example:
  tagloom-link --table site/tagloom.dat --html --whole-words --in-place pages/*.html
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
