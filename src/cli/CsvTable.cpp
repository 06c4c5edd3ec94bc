// The keyword table as CSV (RFC 4180); see TableFormats.h.
#include "TableFormats.h"
#include "Utf8.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// Reads records one at a time, counting lines for messages.
class CsvReader {
public:
    // A UTF-8 byte order mark at the start is skipped. Left in, it would sit in front of the first
    // column name, which lowerTrimmed does not remove.
    explicit CsvReader(std::string_view bytes) : bytes_(bytes) {
        if (bytes_.starts_with(Utf8::byteOrderMark)) at_ = Utf8::byteOrderMark.size();
    }

    // The next record's fields, or nothing at the end. recordLine() is where it began.
    std::optional<std::vector<std::string>> next() {
        // A file that ends with a line break gives no empty record after it. A last record without
        // a line break is returned by the end check inside the loop.
        if (at_ == bytes_.size()) return std::nullopt;
        recordLine_ = line_;
        std::vector<std::string> fields;
        for (;;) {
            fields.push_back(field());
            if (at_ == bytes_.size()) return fields;
            // Here c is a comma, an LF, or a CR that endsField() saw followed by LF. A comma goes
            // on to the next field of the same record.
            const char c = bytes_[at_++];
            if (c == ',') continue;
            // field() stops only at a comma, a line end or the end.
            if (c == '\r') ++at_;  // the LF after it
            ++line_;
            return fields;
        }
    }

    std::size_t recordLine() const { return recordLine_; }

private:
    [[noreturn]] void fail(std::size_t line, std::string reason) const { throw TableParseError{line, std::move(reason)}; }

    std::string field() {
        std::string value;
        // A quoted field runs to its closing quote, and a doubled quote stands for one: "a""b"
        // gives a"b. Commas, CRs and LFs inside are kept, and each LF is counted. A field that
        // never closes is reported on the line where it opened.
        if (at_ < bytes_.size() && bytes_[at_] == '"') {
            const std::size_t openedOn = line_;
            for (++at_;; ++at_) {
                if (at_ == bytes_.size()) fail(openedOn, "a quoted field that never ends (a \" is missing)");
                const char c = bytes_[at_];
                if (c == '"') {
                    if (at_ + 1 < bytes_.size() && bytes_[at_ + 1] == '"') {
                        value += '"';
                        ++at_;
                        continue;
                    }
                    ++at_;
                    break;
                }
                if (c == '\0') fail(line_, "a NUL byte");
                if (c == '\n') ++line_;
                value += c;
            }
            if (at_ < bytes_.size() && !endsField()) fail(line_, "text after the closing \" of a quoted field");
            return value;
        }
        // An unquoted field ends at a comma, an LF or a CR LF. endsField() catches a CR LF first,
        // so only a lone CR reaches the check below.
        for (; at_ < bytes_.size() && !endsField(); ++at_) {
            const char c = bytes_[at_];
            if (c == '"') fail(line_, "a \" inside a field that does not start with one (quote the field, and double the \")");
            if (c == '\0') fail(line_, "a NUL byte");
            if (c == '\r') fail(line_, "a CR that is not followed by LF");
            value += c;
        }
        return value;
    }

    bool endsField() const {
        const char c = bytes_[at_];
        return c == ',' || c == '\n' || (c == '\r' && at_ + 1 < bytes_.size() && bytes_[at_ + 1] == '\n');
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    std::size_t line_ = 1, recordLine_ = 1;
};

// Used on the column names only. Spaces, but not tabs, are cut from both ends and ASCII letters
// lowered, so " Keyword " matches "keyword".
std::string lowerTrimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    std::string lower(s);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// An empty line reads as one empty field and ",," as three. Such records are skipped before the
// field count is checked.
bool isBlank(const std::vector<std::string>& fields) {
    return std::ranges::all_of(fields, [](const std::string& f) { return f.empty(); });
}

// A field is quoted when it holds a comma, quote, CR or LF, is empty, or begins or ends with a
// space. Each quote inside is doubled: say "hi" becomes "say ""hi""".
void appendCsvField(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos && !field.empty() && field.front() != ' ' &&
        field.back() != ' ') {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

std::vector<KeywordEntry> parseCsvTable(std::string_view bytes) {
    CsvReader reader(bytes);
    const auto header = reader.next();
    if (!header) return {};  // an empty file: an empty table
    // Columns are found by name in any order, and other columns are ignored. Bit 1 marks keyword
    // and bit 2 marks link; a name given twice keeps its last column.
    std::size_t keywordColumn = 0, linkColumn = 0, found = 0;
    for (std::size_t i = 0; header && i < header->size(); ++i) {
        const std::string name = lowerTrimmed((*header)[i]);
        if (name == "keyword") {
            keywordColumn = i;
            found |= 1;
        } else if (name == "link") {
            linkColumn = i;
            found |= 2;
        }
    }
    if (found != 3) throw TableParseError{1, "the first row must name the columns: keyword,link"};

    std::vector<KeywordEntry> entries;
    while (auto fields = reader.next()) {
        if (isBlank(*fields)) continue;
        // Under the header keyword,link,note, the row a,b fails with "2 fields where the first row
        // has 3".
        if (fields->size() != header->size())
            throw TableParseError{reader.recordLine(), std::to_string(fields->size()) + " fields where the first row has " +
                                                           std::to_string(header->size())};
        KeywordEntry& e = entries.emplace_back();
        e.keyword = std::move((*fields)[keywordColumn]);
        e.link = std::move((*fields)[linkColumn]);
        if (e.keyword.empty()) throw TableParseError{reader.recordLine(), "an empty keyword"};
    }
    return entries;
}

std::string formatCsvTable(const std::vector<KeywordEntry>& entries) {
    // The output has CR LF line ends and the header row that parseCsvTable requires.
    std::string out = "keyword,link\r\n";
    for (const KeywordEntry& e : entries) {
        appendCsvField(out, e.keyword);
        out += ',';
        appendCsvField(out, e.link);
        out += "\r\n";
    }
    return out;
}
