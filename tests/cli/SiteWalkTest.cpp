// Patterns of --include, --exclude and wildcard arguments, matched against paths relative to
// the folder given, with "/" between folders.
#include "SiteWalk.h"

#include <gtest/gtest.h>

namespace {

struct GlobCase {
    const char* pattern;
    const char* path;
    bool matches;
};

const GlobCase globCases[] = {
    // Without "/": the name, at any depth.
    {"*.html", "index.html", true},
    {"*.html", "a/b/index.html", true},
    {"*.html", "a/b/index.htm", false},
    {"*.html", "a.html/x.txt", false},   // the name is x.txt
    {"drafts", "blog/drafts", true},     // a folder's name, for --exclude
    {"page?.html", "page1.html", true},
    {"page?.html", "page10.html", false},
    {"[ab]*.md", "a1.md", true},
    {"[!ab]*.md", "a1.md", false},
    {"[a-c]", "b", true},
    {"[a-c]", "d", false},
    {"*", ".hidden", true},              // no exception for names starting with "."
    // With "/": the whole relative path; * stays within one name.
    {"blog/*.html", "blog/a.html", true},
    {"blog/*.html", "blog/2024/a.html", false},
    {"blog/*.html", "a.html", false},
    {"*/a.html", "x/a.html", true},
    {"*/a.html", "x/y/a.html", false},
    // ** as a whole part: any number of folders, none included.
    {"**/a.html", "a.html", true},
    {"**/a.html", "x/y/a.html", true},
    {"blog/**", "blog/x/y.html", true},
    {"blog/**", "blogs/y.html", false},
    {"a/**/b.html", "a/b.html", true},
    {"a/**/b.html", "a/x/y/b.html", true},
    {"a/**/b.html", "a/x/y/c.html", false},
    {"./blog/*.html", "blog/a.html", true},  // "./" and doubled "/" change nothing
    {"blog//*.html", "blog/a.html", true},
};

TEST(Glob, MatchesNamesPathsAndFolders) {
    for (const GlobCase& c : globCases)
        EXPECT_EQ(globMatches(c.pattern, c.path), c.matches) << c.pattern << " against " << c.path;
}

}  // namespace
