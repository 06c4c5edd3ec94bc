// The command line: how each option is taken, and every way it can be wrong.
#include "CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

// Every case below goes through parseCommandLine alone, so each result depends only on the
// argument list, with nothing read from files or the environment.
ParsedCommandLine parse(const Args& args) { return parseCommandLine(args); }

// --- Good command lines: the settings they give. ---

struct Expected {
    // Each default is what an empty command line must give, and the first good case checks that.
    // The cases set only the fields that differ, by designated initializers, which must keep this
    // declaration order: {.outputPath = "out", .tablePath = "t.dat"} compiles, but the reverse
    // does not.
    CliAction action = CliAction::link;
    Args inputs = {};
    std::optional<std::string> outputPath = {};
    bool inPlace = false;
    std::string tablePath = "tagloom.dat";
    // Stays 0 unless --codepage or --encoding is given; "--encoding UTF-8" and "--codepage=65001"
    // both give 65001.
    unsigned codePage = 0;
    bool html = false;
    bool ignoreCase = false;
    bool wholeWords = false;
    // The three limits default to unlimited, which is distinct from 0: "--max-per-keyword=0" must
    // give 0, not unlimited.
    std::size_t maxPerEntry = LinkEngine::Options::unlimited;
    std::size_t maxPerLink = LinkEngine::Options::unlimited;
    std::size_t maxLinks = LinkEngine::Options::unlimited;
    // Empty unless --anchor or a shorthand is given. The shorthands build a whole <a> template,
    // with attributes in the fixed order class, rel, target, title and their values HTML-escaped.
    std::optional<std::string> anchorTemplate = {};
    bool defaultSkip = true;
    // Names from every --skip add up in order, split at commas with the spaces after them dropped
    // and lowercased: "H1, nav" then "footer" gives h1, nav, footer.
    Args skipElements = {};
    Args skipClasses = {};
};

struct GoodCase {
    // The trace label, so a failing expectation names its case.
    const char* what;
    Args args;
    Expected expected;
};

// One case relies on settings surviving an early stop: "--in-place --help" expects inPlace true,
// so options read before --help stay in the result, and a combination that is otherwise rejected
// raises no error.
const GoodCase goodCases[] = {
    {"nothing: standard input to standard output with tagloom.dat", {}, {}},
    {"files in order", {"a.txt", "b.txt"}, {.inputs = {"a.txt", "b.txt"}}},
    {"- is standard input, also among files", {"a", "-", "b"}, {.inputs = {"a", "-", "b"}}},
    {"every flag", {"--html", "--whole-words", "--ignore-case", "x"},
     {.inputs = {"x"}, .html = true, .ignoreCase = true, .wholeWords = true}},
    {"values as the next argument", {"--table", "t.dat", "--codepage", "932", "--max-per-keyword", "3", "-o", "out"},
     {.outputPath = "out", .tablePath = "t.dat", .codePage = 932, .maxPerEntry = 3}},
    {"values after =", {"--table=t=1.dat", "--codepage=949", "--max-per-keyword=0", "--output=out"},
     {.outputPath = "out", .tablePath = "t=1.dat", .codePage = 949, .maxPerEntry = 0}},
    {"-o joined to its value", {"-oout.html"}, {.outputPath = "out.html"}},
    {"a value may start with -", {"--table", "-t.dat", "-o", "-"}, {.outputPath = "-", .tablePath = "-t.dat"}},
    {"an empty value after =", {"--table="}, {.tablePath = ""}},
    {"the last of a repeated option wins", {"--table", "a", "--table", "b", "--codepage", "932", "--codepage", "1252"},
     {.tablePath = "b", .codePage = 1252}},
    {"single-byte code pages are accepted", {"--codepage", "874"}, {.codePage = 874}},
    {"-- ends the options", {"--", "--html", "-o"}, {.inputs = {"--html", "-o"}}},
    {"--in-place with files", {"--in-place", "a", "b"}, {.inputs = {"a", "b"}, .inPlace = true}},
    {"--check with a table", {"--check", "--table", "t.dat"}, {.action = CliAction::check, .tablePath = "t.dat"}},
    {"a number with leading zeros", {"--max-per-keyword", "007"}, {.maxPerEntry = 7}},
    {"UTF-8 by name or number", {"--encoding", "UTF-8"}, {.codePage = 65001}},
    {"UTF-8 as a code page", {"--codepage=65001"}, {.codePage = 65001}},
    {"the other limits", {"--max-links", "5", "--max-per-link=2"}, {.maxPerLink = 2, .maxLinks = 5}},
    {"a template as it is given", {"--anchor", "[{text}]({link})"}, {.anchorTemplate = "[{text}]({link})"}},
    {"shorthands: attributes in a fixed order, values escaped", {"--title", "{keyword} & \"more\"", "--rel", "tag", "--class", "kw"},
     {.anchorTemplate = R"(<a href="{link}" class="kw" rel="tag" title="{keyword} &amp; &quot;more&quot;">{text}</a>)"}},
    {"--target", {"--html", "--target=_blank"}, {.html = true, .anchorTemplate = R"(<a href="{link}" target="_blank">{text}</a>)"}},
    {"skipped elements and classes add up", {"--html", "--skip", "H1, nav", "--skip=footer", "--skip-class", "a b", "--no-default-skip"},
     {.html = true, .defaultSkip = false, .skipElements = {"h1", "nav", "footer"}, .skipClasses = {"a b"}}},
    // --help and --version act at once: what follows them is not even looked at.
    {"--help", {"--help"}, {.action = CliAction::help}},
    {"-h", {"-h", "--bogus"}, {.action = CliAction::help}},
    {"--version before an error", {"--version", "--codepage", "x"}, {.action = CliAction::version}},
    {"--help wins over a bad combination", {"--in-place", "--help"}, {.action = CliAction::help, .inPlace = true}},
};

TEST(CommandLine, GoodCommandLines) {
    for (const GoodCase& c : goodCases) {
        SCOPED_TRACE(c.what);
        const ParsedCommandLine parsed = parse(c.args);
        // ASSERT ends the whole test, not just this iteration, so the cases after the first one
        // that fails to parse are not checked until it passes.
        ASSERT_EQ(parsed.error, "");
        const CliSettings& s = parsed.settings;
        const Expected& e = c.expected;
        EXPECT_EQ(s.action, e.action);
        EXPECT_EQ(s.inputs, e.inputs);
        EXPECT_EQ(s.outputPath, e.outputPath);
        EXPECT_EQ(s.inPlace, e.inPlace);
        EXPECT_EQ(s.tablePath, e.tablePath);
        EXPECT_EQ(s.codePage, e.codePage);
        EXPECT_EQ(s.html, e.html);
        EXPECT_EQ(s.linking.ignoreCase, e.ignoreCase);
        EXPECT_EQ(s.linking.wholeWords, e.wholeWords);
        // --max-per-keyword lands in linking.maxPerEntry, while the other two limits are fields of
        // the settings themselves.
        EXPECT_EQ(s.linking.maxPerEntry, e.maxPerEntry);
        EXPECT_EQ(s.maxPerLink, e.maxPerLink);
        EXPECT_EQ(s.maxLinks, e.maxLinks);
        EXPECT_EQ(s.anchorTemplate, e.anchorTemplate);
        // No good case expects protected ranges from parsing, so the check is fixed rather than
        // taken from Expected.
        EXPECT_TRUE(s.linking.protectedRanges.empty());
        EXPECT_EQ(s.defaultSkip, e.defaultSkip);
        EXPECT_EQ(s.skipElements, e.skipElements);
        EXPECT_EQ(s.skipClasses, e.skipClasses);
    }
}

// --- Bad command lines: the message, which names the option. ---

struct BadCase {
    Args args;
    // The whole message is compared exactly, so any change to its wording, quoting or the list of
    // code pages it names means changing these cases too.
    const char* error;
};

// Numbers must be plain decimal digits: "007" is accepted, but "+1", " 1", "-1", "" and a value
// beyond the range are all "not a number". Options are matched exactly and case-sensitively, so
// "--htm" and "--HTML" are unknown, and "-hx" is not read as -h.
const BadCase badCases[] = {
    {{"--bogus"}, R"(unknown option "--bogus")"},
    {{"--bogus=1"}, R"(unknown option "--bogus")"},
    {{"-x"}, R"(unknown option "-x")"},
    {{"-hx"}, R"(unknown option "-hx")"},
    {{"--HTML"}, R"(unknown option "--HTML")"},
    {{"--htm"}, R"(unknown option "--htm")"},
    {{"--html=yes"}, "--html takes no value"},
    {{"--help=1"}, "--help takes no value"},
    {{"--table"}, "--table needs a value"},
    {{"x", "-o"}, "-o needs a value"},
    {{"--max-per-keyword", "many"}, R"(--max-per-keyword: "many" is not a number)"},
    {{"--max-per-keyword", "-1"}, R"(--max-per-keyword: "-1" is not a number)"},
    {{"--max-per-keyword", "+1"}, R"(--max-per-keyword: "+1" is not a number)"},
    {{"--max-per-keyword", " 1"}, R"(--max-per-keyword: " 1" is not a number)"},
    {{"--max-per-keyword", "1x"}, R"(--max-per-keyword: "1x" is not a number)"},
    {{"--max-per-keyword="}, R"(--max-per-keyword: "" is not a number)"},
    {{"--max-per-keyword", "99999999999999999999999"}, R"(--max-per-keyword: "99999999999999999999999" is not a number)"},
    {{"--codepage", "sjis"}, R"(--codepage: "sjis" is not a number)"},
    {{"--codepage", "54936"},
     R"(--codepage: "54936" is not a supported code page (932, 936, 949, 950, 874, 1250 to 1258, 65001))"},
    {{"--codepage", "0"}, R"(--codepage: "0" is not a supported code page (932, 936, 949, 950, 874, 1250 to 1258, 65001))"},
    {{"--encoding", "latin1"}, R"(--encoding: "latin1" is not a supported encoding (utf-8; --codepage N for the others))"},
    {{"--max-links", "x"}, R"(--max-links: "x" is not a number)"},
    {{"--max-per-link="}, R"(--max-per-link: "" is not a number)"},
    // Templates: the page's words must stay, fields are the three, and with --html it is one link.
    {{"--anchor", "<a href=\"{link}\">{keyword}</a>"}, "--anchor: the template must hold {text}, the page's own words"},
    {{"--anchor", "<a href=\"{url}\">{text}</a>"},
     "--anchor: unknown field {url} (the fields are {link}, {text} and {keyword})"},
    {{"--html", "--anchor", "<span>{text}</span>"}, "--anchor: with --html the template must be one <a ...>...</a> element"},
    {{"--html", "--anchor", "<a href=\"{link}\">{text}</a><a href=x>y</a>"},
     "--anchor: with --html the template must be one <a ...>...</a> element"},
    {{"--anchor", "<a href=\"{link}\">{text}</a>", "--rel", "tag"},
     "--anchor and --class, --rel, --target or --title cannot be used together"},
    {{"--in-place", "-o", "out", "a"}, "--in-place and -o cannot be used together"},
    {{"--in-place"}, R"(--in-place rewrites files: give at least one FILE, and not "-")"},
    {{"--in-place", "a", "-"}, R"(--in-place rewrites files: give at least one FILE, and not "-")"},
    {{"--check", "a.txt"}, "--check reads the table only: it takes no FILE, -o or --in-place"},
    {{"--check", "-o", "out"}, "--check reads the table only: it takes no FILE, -o or --in-place"},
    {{"--skip", "h1"}, "--skip, --skip-class and --no-default-skip work with --html only"},
    {{"--no-default-skip"}, "--skip, --skip-class and --no-default-skip work with --html only"},
    {{"--html", "--skip", "h1,,h2"}, R"(--skip: "h1,,h2" holds an empty element name)"},
    {{"--html", "--skip="}, R"(--skip: "" holds an empty element name)"},
    {{"--html", "--skip", "h1, "}, R"(--skip: "h1, " holds an empty element name)"},
    {{"--html", "--skip-class", ""}, "--skip-class: the class name is empty"},
    {{"--export-table", "csv", "a.txt"}, "--export-table writes the table only: it takes no FILE or --in-place"},
    {{"--export-table", "yaml"}, R"(--export-table: "yaml" is not a table format (dat, csv, json))"},
    {{"--site-root="}, "--site-root needs a value that is not empty"},
    {{"-r=x"}, R"(unknown option "-r=x")"},
    // The first error is the one reported.
    {{"--codepage", "x", "--bogus"}, R"(--codepage: "x" is not a number)"},
};

// The options for a site: repeatable patterns kept in order, the others as given.
TEST(CommandLine, SiteOptions) {
    // The final "_site" is an input, because --dry-run and the other flags take no value, while
    // the "_site" after --site-root is that option's value.
    const ParsedCommandLine parsed =
        parse({"-r", "--include", "*.html", "--include=*.md", "--exclude", "drafts", "--follow-symlinks", "--site-root", "_site",
               "--base-url=https://x.org", "--table-format", "json", "--order", "longest-first", "--stats", "--list-changed",
               "--dry-run", "_site"});
    ASSERT_EQ(parsed.error, "");
    const CliSettings& s = parsed.settings;
    // One check covers all five flags, so a failure here does not say which flag was missing.
    EXPECT_TRUE(s.recursive && s.followSymlinks && s.stats && s.listChanged && s.dryRun);
    // The parentheses keep the comma inside the braces from splitting the macro's arguments; the
    // single-element check below needs none.
    EXPECT_EQ(s.includes, (Args{"*.html", "*.md"}));
    EXPECT_EQ(s.excludes, Args{"drafts"});
    EXPECT_EQ(s.siteRoot, "_site");
    EXPECT_EQ(s.baseUrl, "https://x.org");
    EXPECT_EQ(s.tableFormat, TableFileFormat::json);
    EXPECT_EQ(s.order, EntryOrder::longestFirst);
    EXPECT_EQ(s.inputs, Args{"_site"});
    // --export-table accepts -o for where the table goes, although it rejects a FILE (see the bad
    // cases).
    const ParsedCommandLine exporting = parse({"--export-table", "csv", "-o", "k.csv"});
    EXPECT_EQ(exporting.settings.action, CliAction::exportTable);
    EXPECT_EQ(exporting.settings.exportFormat, TableFileFormat::csv);
}

TEST(CommandLine, BadCommandLines) {
    // BadCase has no label of its own, so the printed argument list identifies the case that
    // failed.
    for (const BadCase& c : badCases) EXPECT_EQ(parse(c.args).error, c.error) << testing::PrintToString(c.args);
}

}  // namespace
