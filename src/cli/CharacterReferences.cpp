/*
 * Reads one HTML5 character reference at an "&". Numeric references are read by parsing digits and
 * mapping the number. Named ones are found by binary search in the sorted name table, first for
 * the whole run with its ";", then for the longest legacy prefix. decodeAttributeValue walks a
 * text with this reader and writes each decoded character through appendUtf8.
 */
#include "CharacterReferences.h"

#include <algorithm>
#include <cstdint>

namespace {

bool isAsciiAlphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

int digitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const NamedReference* findName(std::string_view name) {
    const NamedReference* end = namedReferences + namedReferenceCount;
    const NamedReference* found = std::lower_bound(namedReferences, end, name,
                                                   [](const NamedReference& r, std::string_view n) { return std::string_view(r.name) < n; });
    // The search compares bytes as std::string_view does, which is the order namedReferences must
    // be sorted in. Only an exact match counts.
    return found != end && found->name == name ? found : nullptr;
}

// 0x80 to 0x9F as Windows-1252 reads them; 0 where it has no character there.
constexpr char32_t windows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

char32_t numericCharacter(std::uint32_t n) {
    if (n == 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return 0xFFFD;
    // Entries of 0 leave the number unchanged. The table is indexed by n - 0x80.
    if (n >= 0x80 && n <= 0x9F && windows1252High[n - 0x80] != 0) return windows1252High[n - 0x80];
    return n;
}

CharacterReference readNumeric(std::string_view rest) {
    std::size_t at = 2;  // behind "&#"
    const bool hex = at < rest.size() && (rest[at] == 'x' || rest[at] == 'X');
    if (hex) ++at;
    const std::size_t digitsAt = at;
    std::uint32_t n = 0;
    // Clamping at 0x110000 on each step keeps n from overflowing however many digits follow, since
    // the largest step is 0x110000 * 16 + 15. The clamped value still lies past U+10FFFF, so a
    // huge number becomes U+FFFD.
    for (int d; at < rest.size() && (d = digitValue(rest[at], hex)) >= 0; ++at)
        n = std::min<std::uint32_t>(n * (hex ? 16 : 10) + static_cast<std::uint32_t>(d), 0x110000);  // past the last, kept so
    // "&#;" and "&#x;" have no digits, so they are no reference.
    if (at == digitsAt) return {};
    if (at < rest.size() && rest[at] == ';') ++at;
    // For "&#x41;" the digits end at 5 and the ";" makes the length 6. "&#65" is 4 bytes long.
    return {at, numericCharacter(n), 0};
}

CharacterReference readNamed(std::string_view rest, ReferencePlace place) {
    std::size_t nameEnd = 1;
    while (nameEnd < rest.size() && isAsciiAlphanumeric(rest[nameEnd])) ++nameEnd;
    if (nameEnd < rest.size() && rest[nameEnd] == ';') {
        // The lookup key is the run plus its ";": for "&amp;", nameEnd is 4, "amp;" is found, and
        // the length is 5.
        if (const NamedReference* r = findName(rest.substr(1, nameEnd))) return {nameEnd + 1, r->first, r->second};
    }
    // The longest legacy name that starts the run; all are 2 to 6 letters long.
    for (std::size_t length = std::min<std::size_t>(nameEnd - 1, 6); length >= 2; --length) {
        // Keys without ";" can match only legacy entries, since the others are stored with their
        // ";". For "&ampx", nameEnd is 5, so length 4 is tried first and "amp" then matches at
        // length 3.
        const NamedReference* r = findName(rest.substr(1, length));
        if (!r) continue;
        const std::size_t end = 1 + length;
        // In an attribute value, a legacy match followed by a letter, digit or "=" yields no
        // reference at all, and no shorter name is tried. So "&ampx" reads as "&" with length 4 in
        // text and as nothing in an attribute.
        if (place == ReferencePlace::attributeValue && end < rest.size() && (isAsciiAlphanumeric(rest[end]) || rest[end] == '='))
            return {};
        return {end, r->first, r->second};
    }
    return {};
}

}  // namespace

CharacterReference readCharacterReference(std::string_view rest, ReferencePlace place) {
    // A lone "&" has no room for a reference. "& " has none either, since a space is neither "#"
    // nor alphanumeric.
    if (rest.size() < 2) return {};
    if (rest[1] == '#') return readNumeric(rest);
    if (isAsciiAlphanumeric(rest[1])) return readNamed(rest, place);
    return {};
}

std::string decodeAttributeValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const CharacterReference r = text[at] == '&' ? readCharacterReference(text.substr(at), ReferencePlace::attributeValue)
                                                     : CharacterReference{};
        if (r.length == 0) {
            out.push_back(text[at++]);
            continue;
        }
        appendUtf8(out, r.first);
        if (r.second != 0) appendUtf8(out, r.second);
        at += r.length;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t c) {
    // Writes one to four bytes according to the UTF-8 ranges: U+00FC gives C3 BC.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}
