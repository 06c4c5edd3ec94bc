/*
 * Turns a keyword table file's bytes into entries in the order they apply, and turns entries back
 * into file bytes. tableFormatOf settles the format from the request or the path's extension.
 * loadTable runs the matching reader, turns parse errors into CliError and adds warnings. For dat,
 * readDat reverses the parsed list and formatTableAs reverses it back, so a loaded table exports
 * in its file order.
 */
#include "TableFormats.h"

#include "Files.h"
#include "TableFormat.h"
#include "TableLines.h"

#include <algorithm>
#include <cctype>

namespace {

// Compares byte by byte through tolower, so "PAGE.CSV" ends with ".csv". The size test runs first
// so that subtracting the suffix size never goes before the name's start.
bool endsWithIgnoringCase(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

// tagloom.dat lists the window's rows bottom-up: its last entry applies first.
std::vector<KeywordEntry> readDat(const std::string& path, std::string_view bytes, std::vector<std::string>& warnings) {
    // A zero result means every line is ended, so no warning is added.
    if (const std::size_t lineNumber = TableFormat::lineWithoutLineEnd(bytes))
        warnings.push_back(path + ":" + std::to_string(lineNumber) +
                           ": the last line has no line end, so it is not read (as in the window)");
    std::vector<KeywordEntry> entries = TableFormat::parseTable(bytes);
    // The window lists its rows bottom-up, so the file's last entry is made to apply first.
    std::ranges::reverse(entries);
    return entries;
}

}  // namespace

TableFileFormat tableFormatOf(const std::string& path, TableFileFormat requested) {
    if (requested != TableFileFormat::byExtension) return requested;
    if (endsWithIgnoringCase(path, ".csv")) return TableFileFormat::csv;
    if (endsWithIgnoringCase(path, ".json")) return TableFileFormat::json;
    // Any other name, even one without an extension, is read as dat.
    return TableFileFormat::dat;
}

LoadedTable loadTable(const std::string& path, std::string_view bytes, TableFileFormat format, EntryOrder order) {
    LoadedTable table;
    try {
        switch (tableFormatOf(path, format)) {
        case TableFileFormat::csv: table.entries = parseCsvTable(bytes); break;
        case TableFileFormat::json: table.entries = parseJsonTable(bytes); break;
        default: table.entries = readDat(path, bytes, table.warnings); break;
        }
    } catch (const TableParseError& e) {
        // Only TableParseError is rewritten here; any other exception leaves loadTable unchanged.
        throw CliError(path + ":" + std::to_string(e.line) + ": " + e.reason);
    }
    if (table.entries.empty()) table.warnings.push_back(path + ": the table has no entries, so nothing is linked");
    // A stable sort keeps the applying order among keywords of one length, measured in bytes:
    // York, New York, Yo becomes New York, York, Yo.
    if (order == EntryOrder::longestFirst)
        std::ranges::stable_sort(table.entries, [](const KeywordEntry& a, const KeywordEntry& b) { return a.keyword.size() > b.keyword.size(); });
    return table;
}

std::string formatTableAs(const std::vector<KeywordEntry>& entries, TableFileFormat format) {
    switch (format) {
    case TableFileFormat::csv: return formatCsvTable(entries);
    case TableFileFormat::json: return formatJsonTable(entries);
    // Written reversed so that readDat's reversal restores the order: entries A, B are written as
    // B, A.
    default: return TableFormat::formatTable(std::vector<KeywordEntry>(entries.rbegin(), entries.rend()));
    }
}
