// tagloom-link over a site: folders walked with -r and the files that --include and
// --exclude choose, wildcards, many files in their order, tables as tagloom.dat, CSV and
// JSON, pages that link to themselves, and what a run reports.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

// The same table in every format: "New York" applies first, then "York".
const std::string datTable = "CREATOR=TAGLOOM 1.0\r\nKEYWORD=York\r\nLINK=/y\r\n\r\nKEYWORD=New York\r\nLINK=/ny\r\n";
const std::string csvTable = "keyword,link\r\nNew York,/ny\r\nYork,/y\r\n";
const std::string jsonTable = "[\n  {\"keyword\": \"New York\", \"link\": \"/ny\"},\n  {\"keyword\": \"York\", \"link\": \"/y\"}\n]\n";

std::string linked(const std::string& name) { return "<p><a href=\"/ny\">New York</a> and <a href=\"/y\">York</a>: " + name + "</p>\n"; }

// A small site in nested folders, with a file of another kind and a drafts folder.
class SiteTest : public testing::Test {
protected:
    SiteTest() {
        folder.write("t.dat", datTable);
        for (const char* page : {"site/index.html", "site/a/b/index.html", "site/a/c.htm", "site/a/notes.md", "site/drafts/d.html"}) {
            fs::create_directories((folder.path() / page).parent_path());
            folder.write(page, page_(page));
        }
    }
    static std::string page_(const std::string& name) { return "<p>New York and York: " + name + "</p>\n"; }
    ProgramRun run(Strings args, const RunSetting& setting = {}) {
        args.insert(args.begin(), {"--table", "t.dat"});
        return runTagloomLink(folder, args, setting);
    }
    // The files that a run would link, as --dry-run --list-changed names them.
    Strings chosen(Strings args) {
        args.insert(args.end(), {"--dry-run", "--list-changed"});
        const ProgramRun r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        Strings names;
        for (std::size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
            names.push_back(r.out.substr(at, end - at));
        return names;
    }

    TempFolder folder;
};

TEST_F(SiteTest, FoldersWalkedByIncludeAndExclude) {
    struct Case {
        Strings args;
        Strings files;
    };
    const Case cases[] = {
        // By default *.html and *.htm, folder by folder in name order.
        {{"-r", "site"}, {"site/a/b/index.html", "site/a/c.htm", "site/drafts/d.html", "site/index.html"}},
        {{"-r", "--include", "*.md", "site"}, {"site/a/notes.md"}},
        {{"-r", "--include", "*.md", "--include", "index.*", "site/"}, {"site/a/b/index.html", "site/a/notes.md", "site/index.html"}},
        {{"-r", "--exclude", "drafts", "site"}, {"site/a/b/index.html", "site/a/c.htm", "site/index.html"}},
        {{"-r", "--exclude", "*.htm", "--exclude", "a/b/**", "site"}, {"site/drafts/d.html", "site/index.html"}},
        // With a "/", the whole path in the folder: * stays in one name, ** spans folders.
        {{"-r", "--include", "*/*.htm*", "site"}, {"site/a/c.htm", "site/drafts/d.html"}},
        {{"-r", "--include", "a/**", "site"}, {"site/a/b/index.html", "site/a/c.htm", "site/a/notes.md"}},
        // A file named as it is, whatever --include says; folders and files mixed, in order.
        {{"-r", "site/a/notes.md", "site/a"}, {"site/a/notes.md", "site/a/b/index.html", "site/a/c.htm"}},
        // Wildcards that reach the program, as on Windows or when quoted.
        {{"site/*.html"}, {"site/index.html"}},
        {{"site/**/*.html"}, {"site/a/b/index.html", "site/drafts/d.html", "site/index.html"}},
        {{"site/a/*.*"}, {"site/a/c.htm", "site/a/notes.md"}},
    };
    for (const Case& c : cases) EXPECT_EQ(chosen(c.args), c.files) << testing::PrintToString(c.args);
}

// Many files to standard output come out in their order, each as it would alone; in place,
// each is rewritten with its own output, and only the ones that change.
TEST_F(SiteTest, ManyFilesInTheirOrder) {
    const Strings pages = {"site/a/b/index.html", "site/a/c.htm", "site/drafts/d.html", "site/index.html"};
    std::string expected;
    for (const std::string& p : pages) expected += linked(p);
    const ProgramRun toOutput = run({"-r", "site"});
    EXPECT_EQ(toOutput.status, 0);
    EXPECT_EQ(toOutput.err, "");
    EXPECT_EQ(toOutput.out, expected);

    folder.write("site/plain.html", "nothing to link\n");
    struct stat before {};
    ASSERT_EQ(stat((folder.path() / "site/plain.html").c_str(), &before), 0);
    const ProgramRun inPlace = run({"-r", "--in-place", "site"});
    EXPECT_EQ(inPlace.status, 0);
    EXPECT_EQ(inPlace.out + inPlace.err, "");
    for (const std::string& p : pages) EXPECT_EQ(folder.read(p), linked(p));
    EXPECT_EQ(folder.read("site/a/notes.md"), page_("site/a/notes.md"));
    struct stat after {};
    ASSERT_EQ(stat((folder.path() / "site/plain.html").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "a file that does not change is not rewritten";
}

// A folder reached through a symbolic link is walked only when asked; a link back up does
// not walk for ever.
TEST_F(SiteTest, SymbolicLinksToFolders) {
    fs::create_directories(folder.path() / "shared");
    folder.write("shared/s.html", "York");
    fs::create_directory_symlink("../shared", folder.path() / "site/linked");
    fs::create_directory_symlink("..", folder.path() / "site/a/up");
    const ProgramRun notFollowed = run({"-r", "--include", "s.html", "site"});
    EXPECT_EQ(notFollowed.status, 2);
    EXPECT_EQ(notFollowed.err, "tagloom-link: site: no file in this folder matches --include s.html\n");
    EXPECT_EQ(chosen({"-r", "--include", "s.html", "--follow-symlinks", "site"}), Strings{"site/linked/s.html"});
}

// The same table as tagloom.dat, CSV and JSON links the same; --table-format reads a file
// whatever its name says; --export-table writes the table in use.
TEST_F(SiteTest, TableFormatsLinkAlike) {
    folder.write("t.csv", "\xEF\xBB\xBF" + csvTable);
    folder.write("t.json", jsonTable);
    folder.write("csv.txt", csvTable);
    const std::string expected = linked("site/index.html");
    for (const Strings& table : {Strings{"--table", "t.csv"}, Strings{"--table", "t.json"},
                                 Strings{"--table", "csv.txt", "--table-format", "csv"}}) {
        Strings args = table;
        args.push_back("site/index.html");
        const ProgramRun r = runTagloomLink(folder, args);
        EXPECT_EQ(r.out, expected) << table[1];
        EXPECT_EQ(r.err, "") << table[1];
    }
    EXPECT_EQ(run({"--export-table", "csv"}).out, csvTable);
    EXPECT_EQ(run({"--export-table", "json"}).out, jsonTable);
    EXPECT_EQ(runTagloomLink(folder, {"--table", "t.json", "--export-table", "dat"}).out, datTable);
    const ProgramRun toFile = runTagloomLink(folder, {"--table", "t.json", "--export-table", "csv", "-o", "out.csv"});
    EXPECT_EQ(toFile.status, 0);
    EXPECT_EQ(folder.read("out.csv"), csvTable);
}

// In CSV the first row applies first, so "York" listed first takes "New York" apart, unless
// --order longest-first puts the longer keyword before it.
TEST_F(SiteTest, LongestFirstWhateverTheTableOrder) {
    folder.write("t.csv", "keyword,link\nYork,/y\nNew York,/ny\n");
    const ProgramRun tableOrder = runTagloomLink(folder, {"--table", "t.csv"}, {.input = "New York"});
    EXPECT_EQ(tableOrder.out, "New <a href=\"/y\">York</a>");
    const ProgramRun longest = runTagloomLink(folder, {"--table", "t.csv", "--order", "longest-first"}, {.input = "New York"});
    EXPECT_EQ(longest.out, "<a href=\"/ny\">New York</a>");
}

TEST_F(SiteTest, TableWarnings) {
    folder.write("cut.dat", "KEYWORD=York\nLINK=/y\nKEYWORD=Rome\nLINK=/r");
    const ProgramRun cut = runTagloomLink(folder, {"--table", "cut.dat"}, {.input = "Rome"});
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.err, "tagloom-link: warning: cut.dat:4: the last line has no line end, so it is not read (as in the window)\n");
    EXPECT_EQ(cut.out, "<a href=\"/y\">Rome</a>");  // Rome took the link before it, as in the window
    folder.write("k.json", jsonTable);
    const ProgramRun notATable = runTagloomLink(folder, {"--table", "k.json", "--table-format", "dat"}, {.input = "York"});
    EXPECT_EQ(notATable.status, 0);
    EXPECT_EQ(notATable.err, "tagloom-link: warning: k.json: the table has no entries, so nothing is linked\n");
    EXPECT_EQ(notATable.out, "York");
}

// A page does not link to its own address, with or without the site's address in front;
// other pages do.
TEST_F(SiteTest, PagesDoNotLinkToThemselves) {
    folder.write("cities.csv", "keyword,link\nZurich,/cities/zurich/\nBern,https://x.org/cities/bern.html\n");
    fs::create_directories(folder.path() / "www/cities/zurich");
    folder.write("www/cities/zurich/index.html", "Zurich, Zurich, Bern");
    folder.write("www/cities/bern.html", "Bern, Zurich");
    const Strings pages = {"www/cities/bern.html", "www/cities/zurich/index.html"};
    struct Case {
        Strings options;
        std::string out;
    };
    const std::string zurich = "<a href=\"/cities/zurich/\">Zurich</a>", bern = "<a href=\"https://x.org/cities/bern.html\">Bern</a>";
    const Case cases[] = {
        {{}, bern + ", " + zurich + zurich + ", " + zurich + ", " + bern},
        {{"--site-root", "www"}, bern + ", " + zurich + "Zurich, Zurich, " + bern},
        {{"--site-root", "www/", "--base-url", "https://x.org/"}, "Bern, " + zurich + "Zurich, Zurich, " + bern},
    };
    for (const Case& c : cases) {
        Strings args = {"--table", "cities.csv"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), pages.begin(), pages.end());
        EXPECT_EQ(runTagloomLink(folder, args).out, c.out) << testing::PrintToString(c.options);
    }
}

// Pages linked in one run, side by side with one prepared table, come out each as it does
// alone, whatever each brings: its encoding (UTF-8 or not, folded under --ignore-case), its
// markup and existing links, which count for the limits of that page only, and its own
// address left out.
TEST_F(SiteTest, EachPageAsAlone) {
    folder.write("cities.csv", "keyword,link\nZ\xC3\xBCrich,/zurich/\nYork,/york/\n");
    const std::map<std::string, std::string> pages = {
        {"www/zurich/index.html", "<meta charset=utf-8><p>Z\xC3\x9CRICH, z&uuml;rich and York, york</p>\n"},
        {"www/a.html", "<p><a href=\"/york/\">York</a>, YORK, z\xC3\xBCrich; Z\xC3\xBCRICH</p>\n"},
        {"www/b.html", "<p>York \xFC" "ber YORK, Zurich</p>\n"},  // not UTF-8
        {"www/c.html", "<p>York, york, Z\xC3\xBCrich</p>\n"},
    };
    const Strings options = {"--table", "cities.csv", "--html", "--ignore-case", "--whole-words", "--max-per-keyword", "1",
                             "--site-root", "www"};
    std::map<std::string, std::string> alone;
    for (const auto& [name, page] : pages) {
        fs::create_directories((folder.path() / name).parent_path());
        folder.write(name, page);
        Strings args = options;
        args.push_back(name);
        const ProgramRun r = runTagloomLink(folder, args);
        ASSERT_EQ(r.status, 0) << r.err;
        alone[name] = r.out;
    }
    EXPECT_NE(alone["www/a.html"], pages.at("www/a.html"));
    EXPECT_EQ(alone["www/zurich/index.html"].find("/zurich/"), std::string::npos);

    Strings args = options;
    args.insert(args.end(), {"-r", "--in-place", "www"});
    const ProgramRun r = runTagloomLink(folder, args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& [name, page] : pages) EXPECT_EQ(folder.read(name), alone[name]) << name;
}

// --stats and --list-changed: on standard output when the linked text goes elsewhere, on
// standard error when it goes there; --dry-run reports as if it had written, and writes nothing.
TEST_F(SiteTest, StatsListChangedAndDryRun) {
    folder.write("plain.html", "plain\n");
    const auto before = folder.snapshot();
    const ProgramRun dry = run({"--in-place", "--dry-run", "--stats", "--list-changed", "site/a/c.htm", "plain.html"});
    EXPECT_EQ(dry.status, 0);
    const std::size_t in = page_("site/a/c.htm").size(), out = linked("site/a/c.htm").size();
    const std::string stats = "site/a/c.htm: 2 anchors, " + std::to_string(in) + " bytes in, " + std::to_string(out) +
                              " bytes out\nsite/a/c.htm\nplain.html: 0 anchors, 6 bytes in, 6 bytes out\n"
                              "total of 2 files: 2 anchors, " + std::to_string(in + 6) + " bytes in, " + std::to_string(out + 6) +
                              " bytes out\n";
    EXPECT_EQ(dry.out, stats);
    EXPECT_EQ(dry.err, "");
    EXPECT_EQ(folder.snapshot(), before);

    const ProgramRun toOutput = run({"--stats", "--list-changed", "site/a/c.htm", "plain.html"});
    EXPECT_EQ(toOutput.out, linked("site/a/c.htm") + "plain\n");
    EXPECT_EQ(toOutput.err, stats);
}

// On a terminal a long run (one that lasts over half a second: 16 MiB of dense matches take
// some seconds in this build) shows its progress on standard error, and wipes it at the end;
// not under CI, and never in a pipe (every other test).
TEST_F(SiteTest, ProgressOnATerminalOnly) {
    std::string big;
    while (big.size() < (1 << 20)) big += "New York, York and Yorkshire. ";
    fs::create_directories(folder.path() / "big");
    for (int i = 0; i < 16; ++i) folder.write("big/" + std::to_string(i) + ".html", big);
    const ProgramRun shown = run({"-r", "--dry-run", "big"}, {.standardErrorOnTerminal = true, .environment = {{"CI", nullptr}}});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err.find("\rtagloom-link: "), 0u) << shown.err;
    EXPECT_NE(shown.err.find(" of 16 files, "), std::string::npos) << shown.err;
    EXPECT_EQ(shown.err.back(), '\r');  // wiped
    const ProgramRun underCi = run({"-r", "--dry-run", "big"}, {.standardErrorOnTerminal = true, .environment = {{"CI", "true"}}});
    EXPECT_EQ(underCi.status, 0);
    EXPECT_EQ(underCi.err, "");
}

}  // namespace
