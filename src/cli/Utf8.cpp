/*
 * Decodes UTF-8 one character at a time and records where each character starts, as one bit per
 * byte offset. characterBoundaries calls decodeAt only for non-ASCII bytes, and skips a whole
 * aligned 64-byte block when it is all ASCII.
 */
#include "Utf8.h"

#include <cstring>

namespace Utf8 {

Character decodeAt(std::string_view text, std::size_t at) {
    constexpr Character invalid = {0xFFFD, 1, false};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t size;
    char32_t code, least;
    if (lead >= 0xC2 && lead <= 0xDF) size = 2, code = lead & 0x1F, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) size = 3, code = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) size = 4, code = lead & 0x07, least = 0x10000;
    else return invalid;
    // A sequence cut short by the end of the text is one invalid byte.
    if (text.size() - at < size) return invalid;
    for (std::size_t i = 1; i < size; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return invalid;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // For example, E0 80 80 decodes to 0, below least 0x800, so this overlong form is refused.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return invalid;
    return {code, size, true};
}

bool isAsciiBlock(const char* bytes) {
    std::uint64_t words[8];
    std::memcpy(words, bytes, sizeof words);
    std::uint64_t any = 0;
    for (const std::uint64_t w : words) any |= w;
    // Any byte at 0x80 or above leaves its top bit set in the OR of all eight words.
    return (any & 0x8080808080808080) == 0;
}

Boundaries characterBoundaries(std::string_view text) {
    Boundaries b(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // Alignment to 64 makes the block exactly one word of bits, so setInBlock marks every
        // byte.
        if (at % 64 == 0 && text.size() - at >= 64 && isAsciiBlock(text.data() + at)) {  // most of most pages
            b.setInBlock(at, ~std::uint64_t{0});
            at += 64;
            continue;
        }
        b.set(at);
        at += static_cast<unsigned char>(text[at]) < 0x80 ? 1 : decodeAt(text, at).size;
    }
    // Marks the end of the text, which is also a boundary.
    b.set(text.size());
    return b;
}

}  // namespace Utf8
