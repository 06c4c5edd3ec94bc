// The table file's reader on any bytes: what it returns keeps its promises; writing that and
// reading it back gives the same entries and the same bytes (a fixed point), which --check
// finds clean; the raw lines that --check reads put the file back together and agree with
// the reader about which lines it reads; and --check says something whenever loading drops
// a KEYWORD line; and reading the file in parts, as a large one is, gives the same entries.
#include "FuzzTarget.h"
#include "TableCheck.h"
#include "TableFormat.h"
#include "TableLines.h"
#include "TableParts.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool isTrimmed(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool same(const std::vector<KeywordEntry>& a, const std::vector<KeywordEntry>& b) {
    return std::ranges::equal(a, b, [](const KeywordEntry& x, const KeywordEntry& y) {
        return x.keyword == y.keyword && x.link == y.link;
    });
}

void checkEntries(const std::vector<KeywordEntry>& entries) {
    for (const KeywordEntry& e : entries) {
        FUZZ_CHECK(!e.keyword.empty());
        for (const std::string* value : {&e.keyword, &e.link}) {
            FUZZ_CHECK(value->find_first_of(std::string_view("\0\n\x1A", 3)) == std::string::npos);
            FUZZ_CHECK(value->empty() || !isTrimmed(value->back()));
        }
        FUZZ_CHECK(TableFormat::survivesRoundTrip(e));
    }
}

// Writing what was read and reading it back gives the same; and --check finds nothing in
// what was written, unless keywords repeat.
void checkFixedPoint(const std::vector<KeywordEntry>& entries) {
    const std::string written = TableFormat::formatTable(entries);
    const std::vector<KeywordEntry> reread = TableFormat::parseTable(written);
    FUZZ_CHECK(same(reread, entries));
    FUZZ_CHECK(TableFormat::formatTable(reread) == written);

    std::vector<std::string> keywords;
    for (const KeywordEntry& e : entries) keywords.push_back(e.keyword);
    std::ranges::sort(keywords);
    if (std::ranges::adjacent_find(keywords) == keywords.end()) FUZZ_CHECK(checkTable(written).empty());
}

// The lines put the file back together, number and fate in order; and the lines that are
// read, alone, read as the whole file does.
void checkLines(std::string_view bytes, const std::vector<KeywordEntry>& entries) {
    using TableFormat::LineFate;
    const std::vector<TableFormat::TableLine> lines = TableFormat::splitTableLines(bytes);
    std::size_t at = 0, holdingEnd = 0;
    std::string readLines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TableFormat::TableLine& line = lines[i];
        FUZZ_CHECK(line.number == i + 1);
        FUZZ_CHECK(bytes.substr(at, line.text.size()) == line.text);
        at += line.text.size();
        if (at < bytes.size() && bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
        if (at < bytes.size()) {
            FUZZ_CHECK(bytes[at] == '\n');
            ++at;
        } else {
            FUZZ_CHECK(i + 1 == lines.size());
        }
        const bool holdsEndByte = line.text.find('\x1A') != std::string_view::npos;
        if (holdingEnd > 0) {
            FUZZ_CHECK(line.fate == LineFate::afterEndOfFileByte);
        } else if (holdsEndByte) {
            FUZZ_CHECK(line.fate == LineFate::holdsEndOfFileByte);
            ++holdingEnd;
        } else {
            const bool last = at == bytes.size() && (bytes.empty() || bytes.back() != '\n');
            FUZZ_CHECK(line.fate == (last ? LineFate::noLineEnd : LineFate::read));
        }
        if (line.fate == LineFate::read) readLines.append(line.text).push_back('\n');
        FUZZ_CHECK(line.value.size() >= line.loadedValue.size());
    }
    FUZZ_CHECK(at == bytes.size());
    FUZZ_CHECK(holdingEnd == (bytes.find('\x1A') == std::string_view::npos ? 0 : 1));
    FUZZ_CHECK(same(TableFormat::parseTable(readLines), entries));
}

// A table that --check passes loads an entry for every KEYWORD line.
void checkCheck(std::string_view bytes, const std::vector<KeywordEntry>& entries) {
    const std::vector<TableFinding> findings = checkTable(bytes);
    for (std::size_t i = 0; i < findings.size(); ++i) {
        FUZZ_CHECK(findings[i].line >= 1);
        FUZZ_CHECK(i == 0 || findings[i - 1].line <= findings[i].line);
        FUZZ_CHECK(!findings[i].message.empty() && findings[i].message.find('\n') == std::string::npos);
    }
    if (!findings.empty()) return;
    std::size_t keywordLines = 0;
    for (const TableFormat::TableLine& line : TableFormat::splitTableLines(bytes))
        if (line.name == "KEYWORD") ++keywordLines;
    FUZZ_CHECK(entries.size() == keywordLines);
}

// However the file is cut into parts (at KEYWORD lines), the parts read as the whole does.
void checkParts(std::string_view bytes, const std::vector<KeywordEntry>& entries) {
    const std::string_view data = bytes.substr(0, bytes.find('\x1A'));
    for (std::size_t parts = 2; parts <= 5; ++parts) FUZZ_CHECK(same(TableFormat::internal::readInParts(data, parts), entries));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<KeywordEntry> entries = TableFormat::parseTable(bytes);
    checkEntries(entries);
    checkFixedPoint(entries);
    checkLines(bytes, entries);
    checkCheck(bytes, entries);
    checkParts(bytes, entries);
    return 0;
}
