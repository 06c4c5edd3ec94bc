#pragma once
// The keyword table as tagloom-link reads and writes it: Tagloom's own tagloom.dat, or CSV
// or JSON, which web authors keep in spreadsheets and under version control.
//
//   CSV (RFC 4180): a header row naming the columns "keyword" and "link" (any order, any
//   letter case; other columns are ignored), then one row per entry. Fields with commas,
//   quotes or line ends are quoted, quotes doubled. UTF-8, with or without a byte-order
//   mark; CR LF or LF line ends; the last row may have none. Blank rows are skipped.
//       keyword,link
//       New York,/ny.html
//       "Smith, John","/people/smith.html?a=""b"""
//
//   JSON (RFC 8259): an array of objects, each with the string members "keyword" and
//   "link" (other members are ignored).
//       [{"keyword": "New York", "link": "/ny.html"}]
//
// In CSV and JSON the first row applies first, as the window's top row does; tagloom.dat
// lists the window's rows bottom-up, so its last entry applies first. Keywords and links are
// taken exactly as they stand: no trimming.
#include "CommandLine.h"
#include "LinkInserter.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct LoadedTable {
    std::vector<KeywordEntry> entries;  // in the order they apply
    std::vector<std::string> warnings;  // one line each, naming the file: "t.dat: ..."
};

// The format that `path` is read in: `requested`, or by the name's extension.
TableFileFormat tableFormatOf(const std::string& path, TableFileFormat requested);

// The entries of a table file's bytes, in the order they apply (then by `order`). Throws
// CliError "PATH:LINE: reason" for CSV or JSON that cannot be parsed. Warns of a table
// without entries, and of a tagloom.dat whose last line has no line end (it is dropped).
LoadedTable loadTable(const std::string& path, std::string_view bytes, TableFileFormat format, EntryOrder order);

// The bytes of a table file in `format` whose entries apply in this order.
std::string formatTableAs(const std::vector<KeywordEntry>& entries, TableFileFormat format);

// --- The formats' own readers and writers; entries in the order they apply. ---

struct TableParseError {
    std::size_t line;  // 1 for the first
    std::string reason;
};

// Throw TableParseError.
std::vector<KeywordEntry> parseCsvTable(std::string_view bytes);
std::vector<KeywordEntry> parseJsonTable(std::string_view bytes);

std::string formatCsvTable(const std::vector<KeywordEntry>& entries);
std::string formatJsonTable(const std::vector<KeywordEntry>& entries);
