// --check's findings: one per damaged entry or stray line, each with its line number.
#include "TableCheck.h"
#include "TableFormat.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

using namespace std::string_view_literals;

namespace {

using Findings = std::vector<std::pair<std::size_t, std::string>>;

// Turns checkTable's findings into (line, message) pairs, so a whole case compares with one
// EXPECT_EQ. The order checkTable returns is kept as it is, because the cases expect findings in
// line order.
Findings findingsOf(std::string_view bytes) {
    Findings findings;
    for (const TableFinding& f : checkTable(bytes)) findings.emplace_back(f.line, f.message);
    return findings;
}

// Shared endings of finding messages: each message is the quoted entry followed by one of these
// suffixes, so "KEYWORD=cat \n" with "LINK=/c" expects `entry "cat " -> "/c"` followed by trimmed.
const std::string trimmed = ": trailing white space, trimmed away when the table is loaded";
const std::string blank = ": a blank keyword: the entry is dropped when the table is loaded";

// One table as raw bytes and every finding it must give, in order; `what` names the case when a
// comparison fails.
struct CheckCase {
    const char* what;
    // A string_view built with the sv suffix, so embedded NUL bytes such as "a\0b" stay in the
    // bytes; a plain const char* would end at the NUL.
    std::string_view bytes;
    Findings expected;
};

// An entry's link is the last LINK line read, carried over to later keywords that have none. So a
// 0x1A in a link leaves the earlier link in force ("/a" in the later-link case), or "" when there
// was no earlier link.
const CheckCase checkCases[] = {
    // Clean tables.
    {"an empty file", ""sv, {}},
    {"what the window writes, with CR LF", "CREATOR=TAGLOOM 1.0\r\nKEYWORD=a b\r\nLINK=/q?x=1\r\n\r\nKEYWORD= lead\r\nLINK=\r\n"sv, {}},
    {"LF line ends, a carried link, a CR inside a value", "KEYWORD=a\rb\nLINK=/a\nKEYWORD=c\n"sv, {}},

    // What loading trims or drops.
    {"trailing white space in a keyword", "KEYWORD=cat \nLINK=/c\n"sv, {{1, R"(entry "cat " -> "/c")" + trimmed}}},
    {"a CR before the CR LF is trailing white space", "KEYWORD=cat\r\r\nLINK=/c\r\n"sv, {{1, R"(entry "cat\r" -> "/c")" + trimmed}}},
    {"trailing white space in a link, for every entry that takes it", "KEYWORD=a\nLINK=/a\t\nKEYWORD=b\n"sv,
     {{1, R"(entry "a" -> "/a\t")" + trimmed}, {3, R"(entry "b" -> "/a\t")" + trimmed}}},
    {"an all-blank keyword", "KEYWORD=  \nLINK=/x\n"sv, {{1, R"(entry "  " -> "/x")" + blank}}},
    {"an empty keyword, and KEYWORD without =", "KEYWORD=\nKEYWORD\n"sv,
     {{1, R"(entry "" -> "")" + blank}, {2, R"(entry "" -> "")" + blank}}},
    {"a NUL byte", "KEYWORD=a\0b\nLINK=/x\n"sv,
     {{1, R"(entry "a\0b" -> "/x": a NUL byte: the entry is dropped when the table is loaded)"}}},
    // A 0x1A byte: reading stops there, and the line that holds it is never read.
    {"a 0x1A byte in a keyword", "KEYWORD=a\nLINK=/a\nKEYWORD=b\x1A" "c\nLINK=/b\nKEYWORD=d\n"sv,
     {{3, R"(entry "b\x1Ac" -> "/b": a 0x1A byte, where loading stops: the entry is never loaded, nor lines 4 to 5)"}}},
    {"a 0x1A byte in the first link", "KEYWORD=a\nLINK=/a\x1A\n"sv,
     {{2, R"(entry "a" -> "/a\x1A": a 0x1A byte, where loading stops: the entry is loaded with the link "" instead)"}}},
    {"a 0x1A byte in a later link", "KEYWORD=a\nLINK=/a\nKEYWORD=b \nLINK=/b\x1A\n\nKEYWORD=c\nLINK=/c\n"sv,
     {{3, R"(entry "b " -> "/a")" + trimmed},
      {4, R"(entry "b " -> "/b\x1A": a 0x1A byte, where loading stops: the entry is loaded with the link "/a" instead, and lines 5 to 7 are never loaded)"}}},
    {"a 0x1A byte in a second LINK line", "KEYWORD=a\nLINK=/1\nLINK=/2\x1A\nx\n"sv,
     {{3, R"(entry "a" -> "/2\x1A": a 0x1A byte, where loading stops: the entry is loaded with the link "/1" instead, and line 4 is never loaded)"}}},
    {"a 0x1A byte on a line of its own", "KEYWORD=a\n\x1A\nKEYWORD=b\n"sv,
     {{2, R"(line "\x1A" holds a 0x1A byte, where loading stops: line 3 is never loaded)"}}},
    {"a 0x1A byte in an ignored line", "KEYWORD=a\njunk\x1A\n"sv,
     {{2, R"(line "junk\x1A" holds a 0x1A byte, where loading stops: it is never loaded)"}}},
    {"a 0x1A alone on the last line loses nothing", "KEYWORD=a\r\nLINK=/a\r\n\x1A"sv, {}},
    {"nor does one on the last line but blanks", "KEYWORD=a\r\nLINK=/a\r\n \x1A\r\n\r\n\x1A"sv, {}},
    {"a last line without a line end", "KEYWORD=a\nLINK=/a"sv,
     {{2, R"(last line "LINK=/a" has no line end: it is never loaded)"}}},
    {"a last line of blanks without a line end is harmless", "KEYWORD=a\n  "sv, {}},
    {"lines that are neither KEYWORD nor LINK", "CREATOR=OTHER\n\njunk\nkeyword=x\nKEYWORD =y\n \t\n"sv,
     {{3, R"(line "junk" is ignored: it is no KEYWORD or LINK line)"},
      {4, R"(line "keyword=x" is ignored: it is no KEYWORD or LINK line)"},
      {5, R"(line "KEYWORD =y" is ignored: it is no KEYWORD or LINK line)"}}},
    {"a second LINK line replaces the first", "KEYWORD=a\nLINK=/1\nLINK=/2\n"sv,
     {{2, R"(entry "a" -> "/1": its link is replaced by the LINK line 3)"}}},

    // Duplicates, compared as loaded.
    {"duplicate keywords", "KEYWORD=cat\nLINK=/1\n\nKEYWORD=dog\nLINK=/d\nKEYWORD=cat\nLINK=/2\n"sv,
     {{6, R"(entry "cat" -> "/2": duplicate keyword, also on line 1; the entry lower in the file is applied first)"}}},
    {"a duplicate once trimmed", "KEYWORD=cat\nKEYWORD=cat \n"sv,
     {{2, R"(entry "cat " -> "")" + trimmed},
      {2, R"(entry "cat " -> "": duplicate keyword, also on line 1; the entry lower in the file is applied first)"}}},
    {"case counts: no duplicate", "KEYWORD=cat\nKEYWORD=Cat\n"sv, {}},
    {"a dropped entry is no duplicate", "KEYWORD=cat\nKEYWORD=cat\0\nKEYWORD=cat\x1A\n"sv,
     {{2, R"(entry "cat\0" -> "": a NUL byte: the entry is dropped when the table is loaded)"},
      {3, R"(entry "cat\x1A" -> "": a 0x1A byte, where loading stops: the entry is never loaded)"}}},

    // Findings come in the order of their lines.
    {"in line order", "junk\nKEYWORD=a \nLINK=/1\nLINK=/2\n"sv,
     {{1, R"(line "junk" is ignored: it is no KEYWORD or LINK line)"},
      {2, R"(entry "a " -> "/2")" + trimmed},
      {3, R"(entry "a " -> "/1": its link is replaced by the LINK line 4)"}}},
};

TEST(TableCheck, ReportsWhatLoadingLosesOrChanges) {
    // The case name is streamed so a failure says which table broke; EXPECT_EQ keeps going after a
    // failure, so every failing case is reported.
    for (const CheckCase& c : checkCases) EXPECT_EQ(findingsOf(c.bytes), c.expected) << c.what;
}

// A table that the window writes from entries that survive a reload is always clean.
TEST(TableCheck, WhatTheWindowSavesIsClean) {
    // Entries that need care when written: a keyword starting with a space and holding "=", an
    // empty link, and bytes from 0x80 up. The table formatTable writes from them must give no
    // findings at all.
    const std::vector<KeywordEntry> entries = {{"widgets", "/catalog/widgets.html"}, {" x=y", ""}, {"\x82\xA0", "/j?a=b"}};
    EXPECT_EQ(findingsOf(TableFormat::formatTable(entries)), Findings{});
}

// quotedForMessage wraps bytes in double quotes and escapes quote, backslash, tab, CR, LF, NUL and
// other control bytes, 0x7F included, so a message stays on one line; bytes from 0x80 up pass
// through unchanged.
TEST(TableCheck, QuotesBytesOnOneLine) {
    EXPECT_EQ(quotedForMessage("a\"b\\c"), R"("a\"b\\c")");
    EXPECT_EQ(quotedForMessage("\t\r\n"sv), R"("\t\r\n")");
    EXPECT_EQ(quotedForMessage("\x01\x1A\x7F"sv), R"("\x01\x1A\x7F")");
    // The sv suffix keeps the NUL as one byte; without it the literal would read as an empty text.
    EXPECT_EQ(quotedForMessage("\0"sv), R"("\0")");
    EXPECT_EQ(quotedForMessage("\x82\xA0\xFF"), "\"\x82\xA0\xFF\"");
}

}  // namespace
