#pragma once
// The files that tagloom-link links, from its FILE arguments:
//   - a file is taken as it is; "-" is standard input;
//   - a folder is walked with -r (its files in name order, folder by folder), and refused
//     without it; a walk takes the files that some --include matches (by default *.html
//     and *.htm) and no --exclude matches, and enters no folder that an --exclude matches;
//     symbolic links to folders are followed only with --follow-symlinks;
//   - an argument that names nothing and holds wildcards (* ? [...]) is expanded here, as
//     Windows' command prompt leaves that to the program: "pages/*.html",
//     "_site/**/*.html". A wildcard that matches no file is an error, as is a folder with
//     no file to link.
//
// Patterns (GLOB), matched against the path relative to the folder given (or, for an
// argument, to its part without wildcards), with "/" between folders on every system:
//   *       any run of characters within one name (no "/")
//   ?       one character other than "/"
//   [abc] [a-z] [!abc]   one character of (or not of) a set
//   **      as a whole part of a path: any number of folders, none included
//           ("**/draft.html", "blog/**", "a/**/b.html")
// A pattern with no "/" matches a name at any depth (--include '*.md' takes a.md and
// x/y/a.md; --exclude drafts skips every folder named drafts); one with a "/" matches
// the whole relative path (--exclude 'blog/drafts/**'). Letter case counts, except on
// Windows.
#include "CommandLine.h"

#include <string>
#include <string_view>
#include <vector>

// The files to link, in order. Throws CliError for a folder without -r, a folder or a
// wildcard with no file to link, and a folder that cannot be read.
std::vector<std::string> expandInputs(const CliSettings& settings);

// Whether a pattern matches a relative path ("a/b/c.html"), by the rules above.
bool globMatches(std::string_view pattern, std::string_view relativePath);
