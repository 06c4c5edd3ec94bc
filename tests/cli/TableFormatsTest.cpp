// The table as CSV and JSON: what each reads, what it refuses (naming the line and the
// reason), and that what the writers make reads back the same.
#include "TableFormats.h"
#include "TableRows.h"

#include <gtest/gtest.h>

namespace {

using Entries = Rows;

// One input in a file format and the rows it must read as, keyword then link, in file order; name
// labels a failing case.
struct ReadCase {
    const char* name;
    std::string bytes;
    Entries expected;
};

// The first row names the columns in any case and order, and a leading UTF-8 byte-order mark is
// skipped. Blank rows are dropped, but spaces inside fields are kept, so " ," gives the keyword "
// " with the link "".
const ReadCase csvCases[] = {
    {"plain, CR LF", "keyword,link\r\nNew York,/ny\r\nYork,/y\r\n", {{"New York", "/ny"}, {"York", "/y"}}},
    {"byte-order mark, LF, no line end at the end", "\xEF\xBB\xBFkeyword,link\nYork,/y", {{"York", "/y"}}},
    {"quoted: comma, doubled quote, line end", "keyword,link\n\"Smith, J\",\"/a?q=\"\"b\"\"\"\n\"two\nlines\",/t\n",
     {{"Smith, J", "/a?q=\"b\""}, {"two\nlines", "/t"}}},
    {"columns by name, any order and case, others ignored", "Link,Notes,KEYWORD\n/y,a note,York\n", {{"York", "/y"}}},
    {"blank rows skipped; spaces kept; empty link", "keyword,link\n\n ,\nYork , /y\nbare,\n,\n",
     {{" ", ""}, {"York ", " /y"}, {"bare", ""}}},
    {"empty file", "", {}},
    {"header only", "keyword,link\r\n", {}},
};

const ReadCase jsonCases[] = {
    {"two entries, first applies first", R"([{"keyword": "New York", "link": "/ny"}, {"keyword": "York", "link": "/y"}])",
     {{"New York", "/ny"}, {"York", "/y"}}},
    {"escapes, UTF-8 from \\u, other members skipped",
     "\xEF\xBB\xBF[ {\"note\": [1, -2.5e3, {\"x\": null}], \"link\": \"/a\\\"b\\\\c\\/\", \"keyword\": \"caf\\u00e9 \\ud83d\\ude00\\n\"} ]\n",
     {{"caf\xC3\xA9 \xF0\x9F\x98\x80\n", "/a\"b\\c/"}}},
    {"empty array", " [ ] ", {}},
};

TEST(TableFormats, ReadsCsv) {
    // rowsOf turns the parsed entries into plain keyword and link pairs, so they compare with the
    // expected rows.
    for (const ReadCase& c : csvCases) EXPECT_EQ(rowsOf(parseCsvTable(c.bytes)), c.expected) << c.name;
}

TEST(TableFormats, ReadsJson) {
    for (const ReadCase& c : jsonCases) EXPECT_EQ(rowsOf(parseJsonTable(c.bytes)), c.expected) << c.name;
}

// A bad input, the 1-based line the error must name, and the exact reason text.
struct ErrorCase {
    const char* bytes;
    std::size_t line;
    const char* reason;
};

const ErrorCase csvErrors[] = {
    {"keyword;link\nYork;/y\n", 1, "the first row must name the columns: keyword,link"},
    {"keyword,link\nYork,/y\nNew, York,/ny\n", 3, "3 fields where the first row has 2"},
    {"keyword,link\n\"York,/y\n", 2, "a quoted field that never ends (a \" is missing)"},
    {"keyword,link\n\"York\"x,/y\n", 2, "text after the closing \" of a quoted field"},
    {"keyword,link\nYo\"rk,/y\n", 2, "a \" inside a field that does not start with one (quote the field, and double the \")"},
    {"keyword,link\n,/y\n", 2, "an empty keyword"},
    {"keyword,link\n\"a\nb\",/y\nc,d,e\n", 4, "3 fields where the first row has 2"},  // lines counted inside quotes
};

const ErrorCase jsonErrors[] = {
    {"{\"keyword\": \"a\", \"link\": \"b\"}", 1, "expected an array of {\"keyword\": ..., \"link\": ...} objects"},
    {"[\n{\"keyword\": \"a\", \"link\": \"b\"}\n{\"keyword\": \"c\"}]", 3, "expected ',' or ']' after an entry"},
    {"[\n{\"keyword\": \"a\"}\n]", 2, "an entry without a \"keyword\" or a \"link\""},
    {"[{\"keyword\": \"a\", \"keyword\": \"b\", \"link\": \"\"}]", 1, "\"keyword\" given twice"},
    {"[{\"keyword\": 3, \"link\": \"\"}]", 1, "\"keyword\" must be a string"},
    {"[{\"keyword\": \"a\tb\", \"link\": \"\"}]", 1, "a control byte inside a string (write it as an escape, such as \\n)"},
    {"[{\"keyword\": \"\\ud800\", \"link\": \"\"}]", 1, "a \\u escape of a high surrogate without its low one"},
    {"[{\"keyword\": \"\", \"link\": \"\"}]", 1, "an empty keyword"},
    {"[{\"keyword\": \"a\", \"link\": \"b\"}] x", 1, "more after the end of the array"},
    {"[{\"keyword\": \"a\", \"link\": \"b\", \"n\": 01}]", 1, "expected ',' or '}' in an object"},
    {"", 1, "expected an array of {\"keyword\": ..., \"link\": ...} objects"},
};

// Each bad input must throw TableParseError; a parse that returns is recorded as a failure, and
// any other exception leaves the test. It is a template so parseCsvTable and parseJsonTable,
// passed by name, share the loop.
template <class Parse>
void expectErrors(Parse parse, std::span<const ErrorCase> cases) {
    for (const ErrorCase& c : cases) {
        try {
            parse(c.bytes);
            ADD_FAILURE() << "no error for " << c.bytes;
        } catch (const TableParseError& e) {
            EXPECT_EQ(e.line, c.line) << c.bytes;
            EXPECT_EQ(e.reason, c.reason) << c.bytes;
        }
    }
}

TEST(TableFormats, CsvErrorsNameLineAndReason) { expectErrors(parseCsvTable, csvErrors); }
TEST(TableFormats, JsonErrorsNameLineAndReason) { expectErrors(parseJsonTable, jsonErrors); }

// What the writers make reads back the same, in every format, with bytes that need quoting
// or escaping.
TEST(TableFormats, WrittenTablesReadBack) {
    // Rows with a comma, doubled quotes, a leading space, a tab and two-byte UTF-8, which CSV must
    // quote and JSON must escape.
    const Rows rows = {{"New York", "/ny"}, {"a,\"b\"", "/q?x=\"1\",2"}, {" lead", "tab\there"}, {"caf\xC3\xA9", ""}};
    const std::vector<KeywordEntry> entries = entriesOf(rows);
    EXPECT_EQ(rowsOf(parseCsvTable(formatCsvTable(entries))), rows);
    EXPECT_EQ(rowsOf(parseJsonTable(formatJsonTable(entries))), rows);
    // The dat table goes through loadTable with EntryOrder::table, so the entries come back in
    // written order rather than by length.
    const LoadedTable dat = loadTable("t.dat", formatTableAs(entries, TableFileFormat::dat), TableFileFormat::dat, EntryOrder::table);
    EXPECT_EQ(rowsOf(dat.entries), rows);
    // Exact writer output: CSV has the header row and a CR LF after every row, and JSON puts each
    // object on its own line, indented by two spaces, with a final line end.
    EXPECT_EQ(formatCsvTable({{"York", "/y"}}), "keyword,link\r\nYork,/y\r\n");
    EXPECT_EQ(formatJsonTable({{"York", "/y"}}), "[\n  {\"keyword\": \"York\", \"link\": \"/y\"}\n]\n");
}

// byExtension matches the extension without regard to case, so ".CSV" counts; any other name, with
// or without an extension, falls back to dat. A format that is asked for wins over the extension.
TEST(TableFormats, FormatByExtensionOrAsAsked) {
    EXPECT_EQ(tableFormatOf("k.CSV", TableFileFormat::byExtension), TableFileFormat::csv);
    EXPECT_EQ(tableFormatOf("a/k.json", TableFileFormat::byExtension), TableFileFormat::json);
    EXPECT_EQ(tableFormatOf("tagloom.dat", TableFileFormat::byExtension), TableFileFormat::dat);
    EXPECT_EQ(tableFormatOf("keywords", TableFileFormat::byExtension), TableFileFormat::dat);
    EXPECT_EQ(tableFormatOf("k.json", TableFileFormat::csv), TableFileFormat::csv);
}

// Longer keywords first; equal lengths keep the table's order.
TEST(TableFormats, LongestFirstIsStable) {
    // The keyword lengths are 4, 8, 4 and 9. Yorkshire (9) comes first, then New York (8), then
    // York and Rome, both 4, kept in table order.
    const LoadedTable t = loadTable("k.csv", "keyword,link\nYork,1\nNew York,2\nRome,3\nYorkshire,4\n", TableFileFormat::byExtension,
                                    EntryOrder::longestFirst);
    EXPECT_EQ(rowsOf(t.entries), (Rows{{"Yorkshire", "4"}, {"New York", "2"}, {"York", "1"}, {"Rome", "3"}}));
}

}  // namespace
