/*
 * Folds UTF-8 one character at a time. ASCII letters are lowered directly, other valid characters
 * are looked up in a folding table sorted by code point and re-encoded, and invalid bytes pass
 * through. FoldedText folds a whole text and records a Shift only where a character's folded byte
 * length differs from its own. originalOffset and foldedOffset translate between the two texts by
 * applying the nearest shift before the offset.
 */
#include "CaseFolding.h"

#include "CharacterReferences.h"
#include "UnicodeTables.h"
#include "Utf8.h"

#include <algorithm>

namespace CaseFolding {

char32_t fold(char32_t c) {
    if (c < 128) return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    const auto& table = UnicodeTables::simpleCaseFolding;
    // This is a binary search on from, so the table must be sorted by that field. A character
    // missing from it folds to itself.
    const auto it = std::ranges::lower_bound(table, c, {}, &UnicodeTables::CaseFold::from);
    return it != table.end() && it->from == c ? it->to : c;
}

namespace {

// Calls each(at, character, folded bytes) for each character of the text.
template <class Each>
void forEachFolded(std::string_view utf8, Each&& each) {
    // The buffer is reused for each non-ASCII character, so the view handed to each is valid only
    // during that call.
    std::string bytes;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[at]);
        if (byte < 0x80) {  // most of most pages: ASCII, folded on the spot
            const char folded = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
            each(at, Utf8::Character{byte, 1, true}, std::string_view(&folded, 1));
            ++at;
            continue;
        }
        const Utf8::Character c = Utf8::decodeAt(utf8, at);
        bytes.clear();
        if (c.valid)
            appendUtf8(bytes, fold(c.code));
        else
            bytes.push_back(utf8[at]);
        each(at, c, std::string_view(bytes));
        at += c.size;
    }
}

}  // namespace

std::string fold(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    forEachFolded(utf8, [&](std::size_t, const Utf8::Character&, std::string_view f) { out.append(f); });
    return out;
}

bool foldsAsAscii(std::string_view utf8) {
    for (std::size_t at = 0; at < utf8.size();) {
        // At offsets that are multiples of 64 from the start, with a full block left, 64 bytes are
        // tested at once. Other bytes go one at a time until the next such offset.
        if (at % 64 == 0 && utf8.size() - at >= 64 && Utf8::isAsciiBlock(utf8.data() + at)) {
            at += 64;
            continue;
        }
        if (static_cast<unsigned char>(utf8[at]) < 0x80) {
            ++at;
            continue;
        }
        const Utf8::Character c = Utf8::decodeAt(utf8, at);
        if (c.valid && fold(c.code) != c.code) return false;
        at += c.size;
    }
    return true;
}

namespace {

// Where the character that holds `at` starts (`at` itself at a character boundary).
std::size_t characterStart(std::string_view utf8, std::size_t at) {
    if (at >= utf8.size()) return at;
    // Steps back past continuation bytes to the nearest lead or ASCII byte and decodes it; if that
    // character reaches past `at`, then `at` is inside it. In C3 BC 61 ("üa"), offset 1 gives 0
    // and offset 2 gives 2.
    for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
        const auto byte = static_cast<unsigned char>(utf8[at - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        return Utf8::decodeAt(utf8, at - back).size > back ? at - back : at;
    }
    return at;
}

}  // namespace

FoldedText::FoldedText(std::string_view utf8) : original_(utf8) {
    folded_.reserve(utf8.size());
    forEachFolded(utf8, [&](std::size_t at, const Utf8::Character& c, std::string_view f) {
        folded_.append(f);
        // For U+212A (three bytes) followed by "x", the one shift recorded is {3, 1}.
        if (f.size() != c.size) shifts_.push_back({at + c.size, folded_.size()});
    });
}

std::size_t FoldedText::originalOffset(std::size_t folded) const {
    if (shifts_.empty()) return folded;
    if (characterStart(folded_, folded) != folded) return npos;
    // The last shift ending at or before `folded` gives the difference between the texts. With the
    // shift {3, 1}, folded 2 maps to 2 - 1 + 3 = 4, and folded 0, before any shift, maps to 0.
    const auto after = std::ranges::upper_bound(shifts_, folded, {}, &Shift::foldedEnd);
    if (after == shifts_.begin()) return folded;
    const Shift& s = *(after - 1);
    return folded - s.foldedEnd + s.originalEnd;
}

std::size_t FoldedText::foldedOffset(std::size_t original) const {
    if (shifts_.empty()) return original;
    // Snapping to the character's start keeps an offset inside a shifted character from landing
    // past it. In "Kx" with the Kelvin sign, original 1 maps to 0, and original 4, the end, maps
    // to 4 - 3 + 1 = 2.
    original = characterStart(original_, original);
    const auto after = std::ranges::upper_bound(shifts_, original, {}, &Shift::originalEnd);
    if (after == shifts_.begin()) return original;
    const Shift& s = *(after - 1);
    return original - s.originalEnd + s.foldedEnd;
}

}  // namespace CaseFolding
