// Saving and loading together: order, and what a reload keeps or loses of each entry.
#include "TableRows.h"

#include <gtest/gtest.h>

using namespace std::string_literals;
using TableFormat::RoundTripLoss;

namespace {

// Formats the entries in file order into table text and parses that text back, so any difference
// between input and result is exactly what the text format loses.
std::vector<KeywordEntry> reload(const std::vector<KeywordEntry>& fileOrder) {
    return TableFormat::parseTable(TableFormat::formatTable(fileOrder));
}

TEST(TableRoundTrip, SaveThenLoadKeepsOrderAndValues) {
    // Keeps a duplicate keyword "second", an empty link, a keyword with leading blanks and an '=',
    // a CR inside a link, and bytes 0x80 and above; the reload must return all of them unchanged
    // and in the same order, so duplicates are not merged and nothing is sorted.
    const Rows rows = {{"third", "/3"},          {"second", "/2?a=b&c=d"}, {"first", ""},
                       {"  lead=ing", " /x\ry"}, {"\x82\xA0", "\xFF"},     {"second", "/dup"}};
    EXPECT_EQ(rowsOf(reload(entriesOf(rows))), rows);
}

TEST(TableRoundTrip, LoadThenSaveWritesTheSurvivingEntriesInFileOrder) {
    // The expected text shows the parser trimming "first ", dropping the blank keyword while
    // "second" (which has no LINK line) takes /blank, skipping junk and empty lines, accepting
    // CRLF, letting /3b replace /3, and dropping the last KEYWORD line, which has no line ending.
    const std::string messy =
        "KEYWORD=first  \n"
        "LINK=/1\n"
        "KEYWORD=   \n"      // dropped, but its link is carried to "second"
        "LINK=/blank\n"
        "junk\n"
        "KEYWORD=second\n"
        "\n\n"
        "KEYWORD=third\r\n"
        "LINK=/3\r\n"
        "LINK=/3b\r\n"
        "KEYWORD=unterminated";
    EXPECT_EQ(TableFormat::formatTable(TableFormat::parseTable(messy)),
              "CREATOR=TAGLOOM 1.0\r\n"
              "KEYWORD=first\r\nLINK=/1\r\n\r\n"
              "KEYWORD=second\r\nLINK=/blank\r\n\r\n"
              "KEYWORD=third\r\nLINK=/3b\r\n");
}

// One loss case: the entry, the loss roundTripLoss() must name for it, and the rows a reload gives
// with neighbours "y" and "z" around it.
struct LossCase {
    const char* what;
    Rows entry;  // the one entry under test
    RoundTripLoss loss;
    Rows reloaded;  // what a reload gives for {"y", "/y"}, that entry, and {"z", "/z"}
};

// For example, 0x1A in a link gives {"a", "/y"}: the entry takes its neighbour's link and "z" is
// gone; an LF followed by KEYWORD=b in a link adds an entry "b" that also carries "/a".
const LossCase lossCases[] = {
    {"= in both values", {{"a=b", "/q?x=1"}}, RoundTripLoss::none, {{"y", "/y"}, {"a=b", "/q?x=1"}, {"z", "/z"}}},
    {"leading white space and an inner CR", {{" \ta\rb", " \r/x"}}, RoundTripLoss::none,
     {{"y", "/y"}, {" \ta\rb", " \r/x"}, {"z", "/z"}}},
    {"an empty link and bytes of 0x80 and above", {{"\x82\xA0\x85", ""}}, RoundTripLoss::none,
     {{"y", "/y"}, {"\x82\xA0\x85", ""}, {"z", "/z"}}},
    {"0x1A in a keyword loses it and every later entry", {{"a\x1A", "/a"}}, RoundTripLoss::endOfFileByte, {{"y", "/y"}}},
    {"0x1A in a link gives the entry the link before it and loses every later entry", {{"a", "/a\x1A"}},
     RoundTripLoss::endOfFileByteInLink, {{"y", "/y"}, {"a", "/y"}}},
    {"0x1A as the whole link", {{"a", "\x1A"}}, RoundTripLoss::endOfFileByteInLink, {{"y", "/y"}, {"a", "/y"}}},
    {"an LF in a keyword cuts it there", {{"a\nb", "/a"}}, RoundTripLoss::lineFeed, {{"y", "/y"}, {"a", "/a"}, {"z", "/z"}}},
    {"an LF in a link can start an entry of its own", {{"a", "/a\nKEYWORD=b"}}, RoundTripLoss::lineFeed,
     {{"y", "/y"}, {"a", "/a"}, {"b", "/a"}, {"z", "/z"}}},
    {"a NUL in a keyword drops the entry", {{"a\0b"s, "/a"}}, RoundTripLoss::nulByte, {{"y", "/y"}, {"z", "/z"}}},
    {"a NUL in a link drops the entry", {{"a", "/\0"s}}, RoundTripLoss::nulByte, {{"y", "/y"}, {"z", "/z"}}},
    {"a keyword of blanks drops the entry", {{" \t\r", "/a"}}, RoundTripLoss::blankKeyword, {{"y", "/y"}, {"z", "/z"}}},
    {"an empty keyword drops the entry", {{"", "/a"}}, RoundTripLoss::blankKeyword, {{"y", "/y"}, {"z", "/z"}}},
    {"a trailing space of a keyword is trimmed", {{"cat ", "/c"}}, RoundTripLoss::trailingWhiteSpace,
     {{"y", "/y"}, {"cat", "/c"}, {"z", "/z"}}},
    {"a trailing tab or CR of a link is trimmed", {{"cat", "/c\t\r"}}, RoundTripLoss::trailingWhiteSpace,
     {{"y", "/y"}, {"cat", "/c"}, {"z", "/z"}}},
    {"the worst loss is named first", {{"a \n", "/a\x1A"}}, RoundTripLoss::endOfFileByteInLink, {{"y", "/y"}, {"a", "/y"}}},
};

// For each case, the named loss must match, survivesRoundTrip() must be true only for none, and
// the reload must match the expected rows.
TEST(TableRoundTrip, NamesWhatAReloadLosesAndDoesExactlyThat) {
    for (const LossCase& c : lossCases) {
        SCOPED_TRACE(c.what);
        const KeywordEntry entry = entriesOf(c.entry).front();
        EXPECT_EQ(TableFormat::roundTripLoss(entry), c.loss);
        EXPECT_EQ(TableFormat::survivesRoundTrip(entry), c.loss == RoundTripLoss::none);

        // The neighbours show losses that reach beyond the entry: a link taken from "y" or a
        // cut-off "z".
        const Rows reloaded = rowsOf(reload({{"y", "/y"}, entry, {"z", "/z"}}));
        EXPECT_EQ(reloaded, c.reloaded);
        // Ties the named loss to what the reload did: the rows come back untouched exactly when
        // the loss is none.
        EXPECT_EQ(reloaded == Rows({{"y", "/y"}, c.entry.front(), {"z", "/z"}}), c.loss == RoundTripLoss::none);
    }
}

}  // namespace
