/*
 * Escapes text for a double-quoted attribute value, keeping any "&" that already starts a
 * well-formed reference, so escaping twice is harmless.
 */
#include "HtmlEscape.h"

namespace {

bool isAsciiAlphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Whether text[at], an "&", begins "&name;", "&#digits;" or "&#xhex;".
bool beginsReference(std::string_view text, std::size_t at) {
    // Only the shape is checked. "&#;" and "&amp" (no ";") fail, while "&#x41;" and "&foo;" pass,
    // whether or not "foo" is a known name.
    std::size_t i = at + 1;
    auto skip = [&](bool (*accepts)(char)) {
        const std::size_t from = i;
        while (i < text.size() && accepts(text[i])) ++i;
        return i > from;
    };
    bool named = true;
    if (i < text.size() && text[i] == '#') {
        named = false;
        ++i;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        if (hex) ++i;
        if (!skip(hex ? isHexDigit : [](char c) { return c >= '0' && c <= '9'; })) return false;
    }
    if (named && !skip(isAsciiAlphanumeric)) return false;
    return i < text.size() && text[i] == ';';
}

}  // namespace

std::string escapeAttribute(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
        // A kept "&" is copied alone; the rest of the reference follows through the default case.
        case '&': out += beginsReference(text, i) ? "&" : "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += text[i];
        }
    }
    return out;
}
