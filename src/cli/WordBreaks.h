#pragma once
// Word boundaries by Unicode's default rules (UAX #29, "Unicode Text Segmentation",
// WB1 to WB999), for --whole-words on UTF-8 text: punctuation, symbols and spaces of
// every script end a word; letters, marks, digits and connectors such as "_" continue it;
// ideographs and hiragana stand each on its own, as the rules give them no rule that
// joins them, while a run of katakana is one word (WB13).
//
// One departure, which linking needs: an apostrophe (U+0027 or U+2019) is read as
// ordinary punctuation, never as a letter-joining mark (WB6, WB7, WB7a, WB11, WB12 do
// not apply to it), so that "York" is a whole word in "York's" and "York’s" and in
// "O'York". An invalid UTF-8 byte counts as a character of no class (like U+FFFD).
#include "LinkEngine.h"
#include "Utf8.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace WordBreaks {

// A character's Word_Break class (UnicodeTables::WordBreakClass, with the apostrophe
// departure) in the low bits, and whether it is Extended_Pictographic in the top bit.
std::uint8_t classOf(char32_t c);

// For n characters given by their classOf(), n + 1 flags: whether a word boundary lies
// before each character, and after the last. The text's start and end are boundaries.
std::vector<bool> boundaries(std::span<const std::uint8_t> classes);

// The word boundaries of a UTF-8 text, by byte offset: only character boundaries can be
// word boundaries. The characters in `transparent` (ascending byte ranges, such as the
// tags of inline markup) are read as if they were not there: in "<b>York</b>shire" with
// the tags transparent, "York" ends at no boundary. Every offset from the end of the
// character before such a range to the start of the one after takes the boundary between
// those two.
Utf8::Boundaries wordBoundaries(std::string_view utf8, std::span<const LinkEngine::ByteRange> transparent = {});

}  // namespace WordBreaks
