// The keyword table as JSON (RFC 8259); see TableFormats.h. A small strict reader of its
// own: the table needs strings, and skipping whatever else an object holds.
#include "TableFormats.h"
#include "Utf8.h"

#include <cstdint>
#include <optional>

namespace {

// Reads a keyword table from a byte view with one cursor (at_) and a line counter (line_) that
// every error reports; table() is the only entry point and consumes the bytes once.
class JsonReader {
public:
    explicit JsonReader(std::string_view bytes) : bytes_(bytes) {
        // A leading byte order mark is stepped over, so it is neither read as a value nor counted
        // as a line.
        if (bytes_.starts_with(Utf8::byteOrderMark)) at_ = Utf8::byteOrderMark.size();
    }

    // Only an array of objects is accepted. "[]" yields an empty table, a trailing comma fails in
    // entry() on the missing '{', and anything but whitespace after the closing ']' is an error.
    std::vector<KeywordEntry> table() {
        std::vector<KeywordEntry> entries;
        skipSpace();
        if (!take('[')) fail("expected an array of {\"keyword\": ..., \"link\": ...} objects");
        skipSpace();
        if (!take(']')) {
            do {
                skipSpace();
                entries.push_back(entry());
                skipSpace();
            } while (take(','));
            if (!take(']')) fail("expected ',' or ']' after an entry");
        }
        skipSpace();
        if (at_ != bytes_.size()) fail("more after the end of the array");
        return entries;
    }

private:
    // Throws at the line the cursor has reached, so a parse error points at the byte that stopped
    // the reader.
    [[noreturn]] void fail(std::string reason) const { throw TableParseError{line_, std::move(reason)}; }

    bool take(char c) {
        if (at_ < bytes_.size() && bytes_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // Only the four JSON whitespace bytes are skipped; each '\n' passed raises line_, which is why
    // all skipping goes through here.
    void skipSpace() {
        for (; at_ < bytes_.size(); ++at_) {
            const char c = bytes_[at_];
            if (c == '\n') ++line_;
            else if (c != ' ' && c != '\t' && c != '\r') return;
        }
    }

    // The line is taken before the members are read, so a missing or empty keyword is reported
    // where its object began, not where it closed. Members other than "keyword" and "link" are
    // read and dropped; an empty link is accepted.
    KeywordEntry entry() {
        const std::size_t startLine = line_;
        if (!take('{')) fail("expected an object {\"keyword\": ..., \"link\": ...}");
        std::optional<std::string> keyword, link;
        skipSpace();
        if (!take('}')) {
            do {
                skipSpace();
                if (at_ >= bytes_.size() || bytes_[at_] != '"') fail("expected a member's name in double quotes");
                const std::string name = string();
                skipSpace();
                if (!take(':')) fail("expected ':' after a member's name");
                skipSpace();
                if (name == "keyword" || name == "link") {
                    // Binding a reference lets one code path fill whichever optional the name
                    // selects and detect a repeat of that member.
                    std::optional<std::string>& member = name == "keyword" ? keyword : link;
                    if (member) fail("\"" + name + "\" given twice");
                    if (at_ >= bytes_.size() || bytes_[at_] != '"') fail("\"" + name + "\" must be a string");
                    member = string();
                } else {
                    skipValue(0);
                }
                skipSpace();
            } while (take(','));
            if (!take('}')) fail("expected ',' or '}' in an object");
        }
        if (!keyword || !link) throw TableParseError{startLine, "an entry without a \"keyword\" or a \"link\""};
        if (keyword->empty()) throw TableParseError{startLine, "an empty keyword"};
        return {std::move(*keyword), std::move(*link)};
    }

    // A string, at its opening quote; the bytes it stands for, \u escapes as UTF-8.
    std::string string() {
        std::string value;
        // The loop starts one byte past the opening quote and stops on the closing one; the ++at_
        // after the loop steps past it.
        for (++at_;; ++at_) {
            if (at_ == bytes_.size()) fail("a string that never ends (a \" is missing)");
            const unsigned char c = static_cast<unsigned char>(bytes_[at_]);
            if (c == '"') break;
            // Bytes below 0x20 must be escaped. Bytes 0x80 and up are copied as they are, without
            // a UTF-8 check.
            if (c < 0x20) fail("a control byte inside a string (write it as an escape, such as \\n)");
            if (c != '\\') {
                value += static_cast<char>(c);
                continue;
            }
            if (++at_ == bytes_.size()) fail("a string that never ends (a \" is missing)");
            switch (bytes_[at_]) {
            case '"': value += '"'; break;
            case '\\': value += '\\'; break;
            case '/': value += '/'; break;
            case 'b': value += '\b'; break;
            case 'f': value += '\f'; break;
            case 'n': value += '\n'; break;
            case 'r': value += '\r'; break;
            case 't': value += '\t'; break;
            // codePoint() leaves at_ on the escape's last hex digit, so the loop's own increment
            // moves to the next byte.
            case 'u': appendUtf8(codePoint(), value); break;
            default: fail("an unknown escape \\" + std::string(1, bytes_[at_]));
            }
        }
        ++at_;
        return value;
    }

    // After "\u": the code point of the escape (with its low surrogate, if a pair). Leaves
    // at_ on the escape's last byte.
    std::uint32_t codePoint() {
        std::uint32_t high = hex4();
        if (high >= 0xDC00 && high <= 0xDFFF) fail("a \\u escape of a lone low surrogate");
        if (high < 0xD800 || high > 0xDBFF) {
            if (high == 0) fail("a NUL character (\\u0000)");
            return high;
        }
        if (at_ + 2 >= bytes_.size() || bytes_[at_ + 1] != '\\' || bytes_[at_ + 2] != 'u')
            fail("a \\u escape of a high surrogate without its low one");
        at_ += 2;
        const std::uint32_t low = hex4();
        if (low < 0xDC00 || low > 0xDFFF) fail("a \\u escape of a high surrogate without its low one");
        return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
    }

    // Pre-increments before each read, so the digits are the four bytes after at_, and at_ ends on
    // the fourth one.
    std::uint32_t hex4() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            if (++at_ == bytes_.size()) fail("a \\u escape needs four hexadecimal digits");
            const char c = bytes_[at_];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) fail("a \\u escape needs four hexadecimal digits");
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        return value;
    }

    // codePoint() only returns values up to 0x10FFFF and never a surrogate, so the four branches
    // cover every input. For example, 0xE9 becomes 0xC3 0xA9.
    static void appendUtf8(std::uint32_t cp, std::string& out) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Any value, checked and dropped: another member of an entry.
    void skipValue(int depth) {
        // The limit bounds the recursion on nested arrays and objects, so deep input fails with a
        // message instead of exhausting the stack.
        if (depth > 64) fail("values nested too deeply");
        if (at_ == bytes_.size()) fail("expected a value");
        const char c = bytes_[at_];
        if (c == '"') {
            string();
        } else if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++at_;
            skipSpace();
            if (take(close)) return;
            do {
                skipSpace();
                if (c == '{') {
                    if (at_ >= bytes_.size() || bytes_[at_] != '"') fail("expected a member's name in double quotes");
                    string();
                    skipSpace();
                    if (!take(':')) fail("expected ':' after a member's name");
                    skipSpace();
                }
                skipValue(depth + 1);
                skipSpace();
            } while (take(','));
            if (!take(close)) fail(std::string("expected ',' or '") + close + "'");
        } else if (!takeWord("true") && !takeWord("false") && !takeWord("null") && !takeNumber()) {
            fail("expected a value");
        }
    }

    bool takeWord(std::string_view word) {
        if (bytes_.substr(at_).starts_with(word)) {
            at_ += word.size();
            return true;
        }
        return false;
    }

    // Follows JSON's number grammar: an optional '-', then a single '0' or a run of digits, then
    // an optional fraction and an optional exponent.
    bool takeNumber() {
        const std::size_t start = at_;
        auto digits = [&] {
            const std::size_t from = at_;
            while (at_ < bytes_.size() && bytes_[at_] >= '0' && bytes_[at_] <= '9') ++at_;
            return at_ > from;
        };
        take('-');
        // Resets the cursor so that a lone '-' is not consumed and the caller's "expected a value"
        // error applies.
        if (!take('0') && !digits()) return at_ = start, false;
        if (take('.') && !digits()) fail("a number without digits after its '.'");
        // The exponent's sign is optional; the comma operator discards whether a sign was taken
        // and only the digits decide.
        if ((take('e') || take('E')) && ((void)(take('+') || take('-')), !digits())) fail("a number without digits in its exponent");
        return true;
    }

    // Not owned: the bytes given to the constructor must outlive the reader.
    std::string_view bytes_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
};

void appendJsonString(std::string& out, std::string_view s) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

}  // namespace

// Each call builds a fresh reader, so no state carries from one table to the next.
std::vector<KeywordEntry> parseJsonTable(std::string_view bytes) { return JsonReader(bytes).table(); }

// Writes one entry per line, indented two spaces, with keyword then link. An empty table becomes
// "[]\n"; otherwise the closing ']' is on a line of its own, followed by a newline.
std::string formatJsonTable(const std::vector<KeywordEntry>& entries) {
    std::string out = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out += i == 0 ? "\n  {\"keyword\": " : ",\n  {\"keyword\": ";
        appendJsonString(out, entries[i].keyword);
        out += ", \"link\": ";
        appendJsonString(out, entries[i].link);
        out += "}";
    }
    out += entries.empty() ? "]\n" : "\n]\n";
    return out;
}
